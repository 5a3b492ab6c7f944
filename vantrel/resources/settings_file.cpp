/*
 * Reads and rewrites settings files made of sections and "key = value" lines. load parses the
 * whole file into sections and remembers its name; find reloads only when asked about a different
 * file. The get functions fall back to the caller's default when nothing matches. writeSetting
 * renames the file to a free temporary name in its own directory and copies it through Rewriter
 * into a new file under the old name. On any failure it moves the original back. Reading and
 * rewriting both skip everything before the first section line.
 */
#include "resources/settings_file.h"

#include "resources/settings_line.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace vantrel {

namespace {

constexpr int kTemporaryNameTries = 1000;

// A name in the file's own directory that nothing uses yet, so that the
// rename stays on one drive.
std::string temporaryNameFor(platform::Dos& dos, std::string_view fileName) {
    // A "\", "/" or ":" ends the directory part: "C:\VT\VT.INI" gives "C:\VT\SET00000.TMP" on the
    // first try, and "C:VT.INI" gives "C:SET00000.TMP".
    const auto slash = fileName.find_last_of("\\/:");
    const std::string directory(slash == std::string_view::npos ? std::string_view{}
                                                                : fileName.substr(0, slash + 1));
    for (int n = 0; n < kTemporaryNameTries; ++n) {
        std::string number = std::to_string(n);
        // Five digits: 7 becomes "00007".
        number.insert(0, 5 - number.size(), '0');
        const std::string candidate = directory + "SET" + number + ".TMP";
        // The first name that dos.fileSize does not report is taken; after 1000 tries the empty
        // result makes writeSetting fail with CannotOpen.
        if (!dos.fileSize(candidate))
            return candidate;
    }
    return {};
}

// Builds the rewritten text from the old lines: every line starts with a
// line end, comments are kept, inline comments and keys without a value are
// dropped, and the one key gets its new value.
class Rewriter {
  public:
    Rewriter(std::string_view section, std::string_view key, std::string_view value)
        : section_(section), key_(key), value_(value) {}

    // False on a malformed line.
    bool add(const std::string& line) {
        if (!inSections_ && !isSectionLine(line))
            return true; // nothing before the first section is kept
        // The first kept line is always a section line, so it is parsed as a header; later lines
        // go through the general parser.
        const SettingsLine parsed = inSections_ ? parseSettingsLine(line) : parseSectionLine(line);
        inSections_ = true;
        switch (parsed.kind) {
        case SettingsLine::Kind::Malformed:
            return false;
        case SettingsLine::Kind::Comment:
            // Every piece starts with a line feed, so the new text begins with one.
            text_ += "\n" + line;
            break;
        case SettingsLine::Kind::Empty:
            text_ += "\n";
            break;
        case SettingsLine::Kind::Section:
            current_ = parsed.name;
            text_ += "\n" + parsed.header;
            break;
        case SettingsLine::Kind::Key:
            addKey(parsed);
            break;
        }
        return true;
    }
    const std::string& text() const { return text_; }
    bool sawSection() const { return inSections_; }

  private:
    void addKey(const SettingsLine& parsed) {
        // Lookups ignore case; the rewrite replaces only the exact section and key.
        const bool target = current_ == section_ && parsed.name == key_;
        // A key absent from the file is never added, and every matching line gets the new value,
        // even one that had no value.
        if (!target && parsed.value.empty())
            return;
        text_ += "\n" + parsed.name + " = " + std::string(target ? value_ : parsed.value);
    }

    std::string_view section_;
    std::string_view key_;
    std::string_view value_;
    std::string current_;
    std::string text_;
    bool inSections_ = false;
};

// Reads every line of `file` into the rewriter; Malformed stops it.
SettingsResult rewriteLines(platform::DosFile& file, Rewriter& rewriter) {
    std::string line;
    while (file.readLine(line))
        if (!rewriter.add(line))
            return SettingsResult::Malformed;
    // A file without any section has nothing the viewer can use; keep it.
    return rewriter.sawSection() ? SettingsResult::Ok : SettingsResult::Malformed;
}

} // namespace

// Skips leading blanks, then reads an optional sign and the digits up to the first other
// character: "42abc" gives 42, and "" or "x" gives 0. The magnitude is capped at 2147483648, so
// "-99999999999" gives -2147483648 and a positive overflow gives 2147483647.
std::int32_t parseSettingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<std::int32_t>(value);
}

SettingsResult SettingsFile::load(std::string_view fileName) {
    // Cleared first, so a failed load leaves nothing cached and the next find loads again.
    releaseSettingsCache();
    auto opened = dos_.open(fileName, platform::FileMode::Read, platform::Translation::Text);
    if (!opened.file)
        return SettingsResult::CannotOpen;
    std::string line;
    while (opened.file->readLine(line)) {
        if (sections_.empty() && !isSectionLine(line))
            continue;
        const SettingsLine parsed =
            sections_.empty() ? parseSectionLine(line) : parseSettingsLine(line);
        if (parsed.kind == SettingsLine::Kind::Malformed) {
            releaseSettingsCache();
            return SettingsResult::Malformed;
        }
        // back() in the Key branch exists because the first kept line was a section.
        if (parsed.kind == SettingsLine::Kind::Section)
            sections_.push_back(Section{parsed.name, {}});
        else if (parsed.kind == SettingsLine::Kind::Key)
            sections_.back().entries.push_back(Entry{parsed.name, parsed.value});
    }
    opened.file->close();
    if (sections_.empty())
        return SettingsResult::Malformed;
    cachedFile_ = fileName;
    return SettingsResult::Ok;
}

void SettingsFile::releaseSettingsCache() {
    sections_.clear();
    cachedFile_.clear();
}

const std::string* SettingsFile::find(std::string_view section, std::string_view key,
                                      std::string_view fileName) {
    if (cachedFile_.empty() || cachedFile_ != fileName) {
        if (load(fileName) != SettingsResult::Ok)
            return nullptr;
    }
    for (const Section& s : sections_) {
        if (!equalsIgnoringCase(s.name, section))
            continue;
        // Only the first section of that name is searched.
        for (const Entry& e : s.entries)
            if (equalsIgnoringCase(e.key, key))
                return &e.value;
        return nullptr;
    }
    return nullptr;
}

std::size_t SettingsFile::getSettingString(std::string_view section, std::string_view key,
                                           std::string_view fallback, std::size_t bufferSize,
                                           std::string_view fileName, std::string& out) {
    const std::string* value = find(section, key, fileName);
    const std::string_view chosen = value != nullptr ? std::string_view(*value) : fallback;
    // Cut to bufferSize characters: fallback "ABCDEF" with size 4 gives "ABCD" and returns 4.
    out = chosen.substr(0, bufferSize);
    return out.size();
}

std::int32_t SettingsFile::getSettingInt(std::string_view section, std::string_view key,
                                         std::int32_t fallback, std::string_view fileName) {
    const std::string* value = find(section, key, fileName);
    // A value without digits gives 0, not the fallback.
    return value != nullptr ? parseSettingNumber(*value) : fallback;
}

SettingsResult SettingsFile::writeSetting(std::string_view fileName, std::string_view section,
                                          std::string_view key, std::string_view value) {
    if (cachedFile_ == fileName)
        releaseSettingsCache(); // the cached text is about to be stale
    const std::string temporary = temporaryNameFor(dos_, fileName);
    // If the rename fails, the original file is left as it was.
    if (temporary.empty() || dos_.rename(fileName, temporary) != platform::DosError::None)
        return SettingsResult::CannotOpen;
    // Deletes the partly written file under the original name, then moves the original back.
    auto restore = [&](SettingsResult result) {
        dos_.remove(fileName);
        dos_.rename(temporary, fileName);
        return result;
    };
    auto old = dos_.open(temporary, platform::FileMode::Read, platform::Translation::Text);
    if (!old.file) {
        // No new file exists yet, so the original only has to be moved back.
        dos_.rename(temporary, fileName);
        return SettingsResult::CannotOpen;
    }
    auto fresh = dos_.open(fileName, platform::FileMode::Write, platform::Translation::Text);
    if (!fresh.file) {
        old.file->close();
        dos_.rename(temporary, fileName);
        return SettingsResult::CannotOpen;
    }
    Rewriter rewriter(section, key, value);
    const SettingsResult copied = rewriteLines(*old.file, rewriter);
    old.file->close();
    // Nothing is written after a failed copy, but the new file is still closed below.
    const bool written = copied == SettingsResult::Ok && fresh.file->write(rewriter.text());
    // A file that could not be written whole is as bad as a malformed one.
    if (!fresh.file->close() || !written) {
        // The handle is dropped before restore removes that file.
        fresh.file.reset();
        // Malformed is passed on; a failed write or close reports CannotOpen.
        return restore(copied == SettingsResult::Ok ? SettingsResult::CannotOpen : copied);
    }
    // The old copy is removed only after the new file closed successfully.
    dos_.remove(temporary);
    return SettingsResult::Ok;
}

} // namespace vantrel
