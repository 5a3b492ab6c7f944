/*
 * Declares FakeDos, an in-memory platform::Dos for tests. It stores files in a map keyed by the
 * upper-cased name and keeps each name as given. It offers a single drive C whose current
 * directory is the root, and it lists no directory entries. The public flags make rename, opening
 * for write or closing fail.
 */
#pragma once

#include "platform/dos.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace vantrel::test {

// Files of the current directory in memory, names without regard to case.
// Text mode reads CR LF as LF and stops at Ctrl-Z, and writes LF as CR LF.
// Failures are set on the public fields.
class FakeDos final : public platform::Dos {
  public:
    // When set, rename fails with AccessDenied before it looks for either name.
    bool failRename = false;
    // When set, every open for Write or CreateNew fails with AccessDenied.
    bool failOpenForWrite = false;
    bool failClose = false; // the written data cannot be flushed

    // Replaces any file whose name matches without regard to case and keeps this call's spelling.
    void put(const std::string& name, std::string bytes) { files_[key(name)] = {name, bytes}; }
    bool has(const std::string& name) const { return files_.count(key(name)) != 0; }
    // Uses at(), so asking for a missing file throws std::out_of_range.
    std::string bytes(const std::string& name) const { return files_.at(key(name)).bytes; }
    std::size_t fileCount() const { return files_.size(); }

    platform::OpenResult open(std::string_view path, platform::FileMode mode,
                              platform::Translation translation) override;
    platform::DosError remove(std::string_view path) override {
        return files_.erase(key(path)) != 0 ? platform::DosError::None
                                            : platform::DosError::FileNotFound;
    }
    platform::DosError rename(std::string_view from, std::string_view to) override {
        if (failRename)
            return platform::DosError::AccessDenied;
        auto it = files_.find(key(from));
        if (it == files_.end())
            return platform::DosError::FileNotFound;
        // A target matching the source without regard to case already exists, so renaming a file
        // to another case of its own name gives FileExists.
        if (files_.count(key(to)) != 0)
            return platform::DosError::FileExists;
        // The entry is copied before erase() because it still refers to the map element.
        File moved{std::string(to), it->second.bytes};
        files_.erase(it);
        files_[key(to)] = moved;
        return platform::DosError::None;
    }
    std::optional<std::uint64_t> fileSize(std::string_view path) override {
        auto it = files_.find(key(path));
        if (it == files_.end())
            return std::nullopt;
        return it->second.bytes.size();
    }
    // Directory searches always find nothing.
    std::vector<platform::DirEntry> find(std::string_view) override { return {}; }
    char currentDrive() override { return 'C'; }
    bool selectDrive(char drive) override { return drive == 'C'; }
    bool driveExists(char drive) override { return drive == 'C'; }
    // Every drive reports the root as its current directory.
    std::optional<std::string> currentDirectory(char) override { return std::string("\\"); }
    // Changing directory always fails, so all paths stay in the one directory.
    platform::DosError changeDirectory(std::string_view) override {
        return platform::DosError::PathNotFound;
    }
    // Paths are handed back unchanged.
    std::optional<std::string> hostPath(std::string_view path) override {
        return std::string(path);
    }

    // Called by the files written through open().
    void commit(const std::string& name, const std::string& bytes) { put(name, bytes); }

  private:
    struct File {
        std::string name;
        std::string bytes;
    };
    static std::string key(std::string_view name) {
        std::string k(name);
        // The character goes through unsigned char so toupper never receives a negative value.
        std::transform(k.begin(), k.end(), k.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return k;
    }
    std::map<std::string, File> files_;
};

} // namespace vantrel::test
