/*
 * An in-memory platform::Dos for tests. open() serves copies of byte vectors kept in files under
 * their exact names and records each requested path in opened, so tests can see which paths were
 * tried. fileSize and hostPath look up the same kind of exact keys. Listing, removal, renames and
 * drive or directory changes are stubs that report success or nothing. An opened file reads in
 * chunks of at most 700 bytes and supports seek and size, but not line reads or writes.
 */
#pragma once

#include "platform/dos.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {

using Bytes = std::vector<std::uint8_t>;

// Files held in memory under their exact names; reads only.
class MemoryDos final : public platform::Dos {
  public:
    std::map<std::string, Bytes> files;
    char drive = 'C';
    std::string directory = "\\";
    std::vector<std::string> opened;
    // Host directories behind drive roots ("C:\\" -> "/"); none by default.
    std::map<std::string, std::string> hostRoots;

    platform::OpenResult open(std::string_view path, platform::FileMode,
                              platform::Translation) override {
        // Recorded before the lookup, so failed opens are listed too.
        opened.emplace_back(path);
        const auto it = files.find(std::string(path));
        if (it == files.end())
            return {nullptr, platform::DosError::FileNotFound};
        // File takes Bytes by value, so it holds its own copy and later changes to files do not
        // reach an open file.
        return {std::make_unique<File>(it->second), platform::DosError::None};
    }
    platform::DosError remove(std::string_view) override { return platform::DosError::None; }
    platform::DosError rename(std::string_view, std::string_view) override {
        return platform::DosError::None;
    }
    std::optional<std::uint64_t> fileSize(std::string_view path) override {
        const auto it = files.find(std::string(path));
        if (it == files.end())
            return std::nullopt;
        return it->second.size();
    }
    std::vector<platform::DirEntry> find(std::string_view) override { return {}; }
    char currentDrive() override { return drive; }
    bool selectDrive(char) override { return true; }
    bool driveExists(char) override { return true; }
    // The same directory is reported for every drive letter.
    std::optional<std::string> currentDirectory(char) override { return directory; }
    platform::DosError changeDirectory(std::string_view) override {
        return platform::DosError::None;
    }
    // Exact key match only: "C:\\" is found, but "C:" or "C:\\BIN" is not.
    std::optional<std::string> hostPath(std::string_view path) override {
        const auto it = hostRoots.find(std::string(path));
        if (it == hostRoots.end())
            return std::nullopt;
        return it->second;
    }

  private:
    class File final : public platform::DosFile {
      public:
        explicit File(Bytes bytes) : bytes_(std::move(bytes)) {}
        std::size_t read(std::span<std::uint8_t> out) override {
            // Short reads, as a device may give them.
            const std::size_t n = std::min({out.size(), bytes_.size() - pos_, std::size_t{700}});
            std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
            pos_ += n;
            return n;
        }
        bool readLine(std::string&) override { return false; }
        bool write(std::span<const std::uint8_t>) override { return false; }
        bool seek(std::uint64_t offset) override {
            // Seeking to exactly the size is allowed and leaves nothing to read; beyond it fails
            // without moving.
            if (offset > bytes_.size())
                return false;
            pos_ = static_cast<std::size_t>(offset);
            return true;
        }
        std::uint64_t size() override { return bytes_.size(); }
        bool close() override { return true; }

      private:
        Bytes bytes_;
        std::size_t pos_ = 0;
    };
};

// Reads the whole host file in binary mode; a path that cannot be opened gives an empty vector.
inline Bytes readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vantrel::test
