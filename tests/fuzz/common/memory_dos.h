/*
 * Keeps the fuzz targets' files in a map from upper-cased name to content, so every lookup goes
 * through key and paths that differ only in case name the same file. open hands out a File that
 * holds a pointer to the stored string and its own position, so reads, writes and seeks act on the
 * map contents directly. The name NUL opens a File with no string. Directory calls answer as a
 * single drive C with nothing to list.
 */
#pragma once

// In-memory files for the fuzz targets: every file in one directory, found
// by its upper-cased name, read and written in binary.

#include "platform/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Files by upper-cased name, all in one directory; binary reads.
class MemoryDos final : public platform::Dos {
  public:
    // Keys must be in the form produced by key() for the lookups to find them.
    std::map<std::string, std::string> files;

    // Upper-cases byte by byte and leaves separators alone, so "in.cfg" matches "IN.CFG" but
    // "C:\IN.CFG" is a separate key.
    static std::string key(std::string_view path) {
        std::string k;
        for (const char c : path)
            k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return k;
    }

    platform::OpenResult open(std::string_view path, platform::FileMode mode,
                              platform::Translation) override {
        // Checked before the map, so a stored file named NUL is never opened; that File reads
        // nothing and accepts every write.
        if (key(path) == "NUL")
            return {std::make_unique<File>(nullptr), platform::DosError::None};
        // Any mode other than Read creates the entry if it is missing and empties it. Entries in
        // the map keep their address while other keys are added.
        const bool reading = mode == platform::FileMode::Read;
        if (reading && files.count(key(path)) == 0)
            return {nullptr, platform::DosError::FileNotFound};
        if (!reading)
            files[key(path)].clear();
        return {std::make_unique<File>(&files[key(path)]), platform::DosError::None};
    }
    platform::DosError remove(std::string_view path) override {
        return files.erase(key(path)) != 0 ? platform::DosError::None
                                           : platform::DosError::FileNotFound;
    }
    platform::DosError rename(std::string_view from, std::string_view to) override {
        auto it = files.find(key(from));
        if (it == files.end())
            return platform::DosError::FileNotFound;
        files[key(to)] = std::move(it->second);
        files.erase(key(from));
        return platform::DosError::None;
    }
    std::optional<std::uint64_t> fileSize(std::string_view path) override {
        const auto it = files.find(key(path));
        if (it == files.end())
            return std::nullopt;
        return it->second.size();
    }
    std::vector<platform::DirEntry> find(std::string_view) override { return {}; }
    char currentDrive() override { return 'C'; }
    bool selectDrive(char drive) override { return drive == 'C'; }
    bool driveExists(char drive) override { return drive == 'C'; }
    std::optional<std::string> currentDirectory(char) override { return "\\"; }
    platform::DosError changeDirectory(std::string_view) override {
        return platform::DosError::PathNotFound;
    }
    std::optional<std::string> hostPath(std::string_view path) override { return key(path); }

  private:
    class File final : public platform::DosFile {
      public:
        explicit File(std::string* data) : data_(data) {}
        // Copies up to out.size() bytes from the position onward and returns 0 once the position
        // is at or past the end.
        std::size_t read(std::span<std::uint8_t> out) override {
            if (data_ == nullptr || pos_ >= data_->size())
                return 0;
            const std::size_t n = std::min(out.size(), data_->size() - pos_);
            std::copy_n(data_->begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
            pos_ += n;
            return n;
        }
        // The returned line excludes the '\n' but keeps any '\r' before it. For example, "A\nB"
        // yields "A", then "B", then false.
        bool readLine(std::string& line) override {
            if (data_ == nullptr || pos_ >= data_->size())
                return false;
            const auto end = data_->find('\n', pos_);
            line = data_->substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
            pos_ = end == std::string::npos ? data_->size() : end + 1;
            return true;
        }
        // Written at the file position: over old bytes, then past the end.
        bool write(std::span<const std::uint8_t> bytes) override {
            if (data_ == nullptr)
                return true;
            for (const std::uint8_t b : bytes) {
                if (pos_ < data_->size())
                    (*data_)[pos_] = static_cast<char>(b);
                else
                    data_->push_back(static_cast<char>(b));
                ++pos_;
            }
            return true;
        }
        // Accepts any offset; after seeking past the end, reads return 0.
        bool seek(std::uint64_t offset) override {
            pos_ = static_cast<std::size_t>(offset);
            return true;
        }
        std::uint64_t size() override { return data_ == nullptr ? 0 : data_->size(); }
        bool close() override { return true; }

      private:
        std::string* data_;
        std::size_t pos_ = 0;
    };
};

} // namespace fuzz
