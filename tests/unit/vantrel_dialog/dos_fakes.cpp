/*
 * Simulates DOS in memory. Nodes are keyed by a normalized upper-case path such as
 * "C:\LOGS\MAY.SEL", and each drive carries its own flags. Every call first turns its path into a
 * key, so case, "/" and relative forms all meet the same node. Files opened here hold a reference
 * to their node's content string, so reads and writes act on the stored file directly. The current
 * drive and `currentDir` decide how relative paths resolve.
 */
#include "dos_fakes.h"

#include <algorithm>
#include <cctype>

namespace vantrel::screen::test {
namespace {

using platform::DosError;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return out;
}

// "*" any run of characters, "?" any one.
bool glob(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (glob(name.substr(skip), pattern.substr(1))) {
                return true;
            }
        }
        return false;
    }
    return !name.empty() && (pattern.front() == '?' || pattern.front() == name.front()) &&
           glob(name.substr(1), pattern.substr(1));
}

// DOS matching: "*.*" takes every name; otherwise base and extension apart.
bool dosMatch(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*") {
        return true;
    }
    const std::size_t patternDot = pattern.rfind('.');
    if (patternDot == std::string::npos) {
        return glob(name, pattern);
    }
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    return glob(base, pattern.substr(0, patternDot)) &&
           glob(extension, pattern.substr(patternDot + 1));
}

// When there is no backslash, npos + 1 wraps to 0 and the whole string is returned.
std::string lastComponent(const std::string& key) {
    return key.substr(key.rfind('\\') + 1);
}

// Holds a reference into the FakeDos node, so the node must stay in the map while the file is in
// use. The read position is kept per file.
class FakeFile : public platform::DosFile {
  public:
    explicit FakeFile(std::string& content) : content_(content) {}
    std::size_t read(std::span<std::uint8_t> out) override {
        // Copies only what remains after the position, so a read at the end returns 0.
        const std::size_t count = std::min(out.size(), content_.size() - position_);
        std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), count, out.begin());
        position_ += count;
        return count;
    }
    bool readLine(std::string& line) override {
        if (position_ >= content_.size()) {
            return false;
        }
        // When there is no '\n', `find` gives npos and the min turns it into the size, so a final
        // line without a newline is returned whole. The '\n' itself is never part of the line.
        const std::size_t end = std::min(content_.find('\n', position_), content_.size());
        line = content_.substr(position_, end - position_);
        position_ = end + 1;
        return true;
    }
    bool write(std::span<const std::uint8_t> bytes) override {
        // Appends at the end whatever the read position is.
        content_.append(bytes.begin(), bytes.end());
        return true;
    }
    bool seek(std::uint64_t offset) override {
        position_ = std::min<std::size_t>(offset, content_.size());
        return true;
    }
    std::uint64_t size() override { return content_.size(); }
    bool close() override { return true; }

  private:
    std::string& content_;
    std::size_t position_ = 0;
};

} // namespace

void FakeDos::addDrive(char letter, Drive drive) {
    drives_[letter] = drive;
}

void FakeDos::addDirectory(const std::string& path) {
    const std::string k = key(path);
    // A key of 3 characters is a drive root ("C:\"). The recursion stops there, so ancestors are
    // created first and roots never become nodes.
    if (k.size() <= 3) {
        return;
    }
    addDirectory(parentKey(k));
    // Re-adding an existing path replaces its node with an empty directory.
    nodes_[k] = Node{lastComponent(path), true, {}};
}

void FakeDos::addFile(const std::string& path, std::string content) {
    const std::string k = key(path);
    addDirectory(parentKey(k));
    nodes_[k] = Node{lastComponent(path), false, std::move(content)};
}

bool FakeDos::exists(const std::string& path) const {
    return nodes_.count(key(path)) != 0;
}

// Example: with drive C and currentDir "\LOGS", the path "old/../May.sel" becomes
// "\LOGS\old\..\May.sel", and its steps LOGS, OLD, (pop), MAY.SEL give "C:\LOGS\MAY.SEL".
std::string FakeDos::key(std::string_view path) const {
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    char drive = current_;
    if (text.size() >= 2 && text[1] == ':') {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        text.erase(0, 2);
    }
    // A relative path, even one after another drive's letter, resolves against `currentDir`. An
    // unset `currentDir` counts as the root.
    if (text.empty() || text.front() != '\\') {
        text = currentDir.value_or("\\") + "\\" + text;
    }
    std::vector<std::string> steps;
    std::size_t start = 0;
    // Using `<=` processes the final segment. Empty steps made by doubled or leading backslashes
    // are skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\\', start), text.size());
        const std::string step = upper(text.substr(start, end - start));
        if (step == "..") {
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string out = std::string(1, drive) + ":";
    for (const std::string& step : steps) {
        out += "\\" + step;
    }
    // Only the root keeps a trailing backslash, so keys of length 3 or less are roots.
    return steps.empty() ? out + "\\" : out;
}

// "C:\LOGS\A.SEL" gives "C:\LOGS", while both "C:\LOGS" and "C:\" give "C:\".
std::string FakeDos::parentKey(const std::string& key) {
    const std::size_t last = key.rfind('\\');
    return last <= 2 ? key.substr(0, 3) : key.substr(0, last);
}

// Checks in order: a known drive, then ready, then a parent that is an existing directory (a root
// parent is never checked), and only after that the mode-specific rules.
platform::OpenResult FakeDos::open(std::string_view path, platform::FileMode mode,
                                   platform::Translation) {
    const std::string k = key(path);
    const auto drive = drives_.find(k[0]);
    if (drive == drives_.end()) {
        return {nullptr, DosError::InvalidDrive};
    }
    if (drive->second.notReady) {
        return {nullptr, DosError::NotReady};
    }
    const std::string parent = parentKey(k);
    if (parent.size() > 3 && (nodes_.count(parent) == 0 || !nodes_[parent].directory)) {
        return {nullptr, DosError::PathNotFound};
    }
    const auto node = nodes_.find(k);
    const bool reads = mode == platform::FileMode::Read || mode == platform::FileMode::ReadWrite;
    // Read and ReadWrite return here, before the write-protect and creation-error checks.
    if (reads) {
        if (node == nodes_.end() || node->second.directory) {
            return {nullptr, DosError::FileNotFound};
        }
        return {std::make_unique<FakeFile>(node->second.content), DosError::None};
    }
    if (drive->second.writeProtected) {
        return {nullptr, DosError::WriteProtect};
    }
    if (drive->second.createError != DosError::None) {
        return {nullptr, drive->second.createError};
    }
    if (node != nodes_.end() && (node->second.directory || mode == platform::FileMode::CreateNew)) {
        return {nullptr, node->second.directory ? DosError::AccessDenied : DosError::FileExists};
    }
    if (mode == platform::FileMode::CreateNew) {
        created_.push_back(k);
    }
    // Creates the node when it is missing. The name keeps the case of `path` as given, while the
    // key is upper-case. Write truncates, and any other writing mode keeps the content.
    Node& file = nodes_[k];
    file.name = lastComponent(std::string(path));
    if (mode == platform::FileMode::Write) {
        file.content.clear();
    }
    return {std::make_unique<FakeFile>(file.content), DosError::None};
}

DosError FakeDos::remove(std::string_view path) {
    const auto node = nodes_.find(key(path));
    // Directories cannot be removed and report FileNotFound. Write protection is checked only for
    // a path that exists.
    if (node == nodes_.end() || node->second.directory) {
        return DosError::FileNotFound;
    }
    if (drives_[node->first[0]].writeProtected) {
        return DosError::WriteProtect;
    }
    nodes_.erase(node);
    return DosError::None;
}

DosError FakeDos::rename(std::string_view from, std::string_view to) {
    const auto node = nodes_.find(key(from));
    if (node == nodes_.end()) {
        return DosError::FileNotFound;
    }
    // Any node already at the destination is replaced, and the name takes the last component of
    // `to` as typed.
    Node moved = node->second;
    moved.name = lastComponent(std::string(to));
    nodes_.erase(node);
    nodes_[key(to)] = std::move(moved);
    return DosError::None;
}

std::optional<std::uint64_t> FakeDos::fileSize(std::string_view path) {
    const auto node = nodes_.find(key(path));
    if (node == nodes_.end() || node->second.directory) {
        return std::nullopt;
    }
    return node->second.content.size();
}

// The last component of the pattern key is the wildcard, already upper-cased by `key`. It is
// matched against each node with the same parent, and directories are included. Stored names keep
// their case, so they are upper-cased for both the match and the sort.
std::vector<platform::DirEntry> FakeDos::find(std::string_view pattern) {
    const std::string k = key(pattern);
    const auto drive = drives_.find(k[0]);
    // An unknown or not-ready drive gives an empty list rather than an error.
    if (drive == drives_.end() || drive->second.notReady) {
        return {};
    }
    const std::string parent = parentKey(k);
    const std::string wanted = lastComponent(k);
    std::vector<platform::DirEntry> found;
    for (const auto& [path, node] : nodes_) {
        if (path.size() > 3 && parentKey(path) == parent && dosMatch(upper(node.name), wanted)) {
            found.push_back(platform::DirEntry{node.name, node.directory, node.content.size()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return upper(a.name) < upper(b.name); });
    return found;
}

bool FakeDos::selectDrive(char drive) {
    // Every attempt is recorded, including those that fail. A not-ready drive can still be
    // selected.
    selections.push_back(drive);
    if (drives_.count(drive) == 0) {
        return false;
    }
    current_ = drive;
    return true;
}

std::optional<std::string> FakeDos::currentDirectory(char drive) {
    if (drives_.count(drive) == 0) {
        return std::nullopt;
    }
    // Only the current drive tracks a directory, and every other known drive reports the root.
    return drive == current_ ? currentDir : std::optional<std::string>("\\");
}

DosError FakeDos::changeDirectory(std::string_view path) {
    const std::string k = key(path);
    const auto node = nodes_.find(k);
    if (k.size() > 3 && (node == nodes_.end() || !node->second.directory)) {
        return DosError::PathNotFound;
    }
    // Stores the key without its drive letter and does not select the drive, so "A:\X" sets
    // currentDir to "\X" while the current drive is unchanged.
    currentDir = k.size() > 3 ? k.substr(2) : "\\";
    return DosError::None;
}

std::optional<std::string> FakeDos::hostPath(std::string_view path) {
    // Gives the normalized key, such as "C:\LOGS\MAY.SEL".
    return key(path);
}

} // namespace vantrel::screen::test
