#pragma once

#include "platform/dos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

enum class SettingsResult : std::int32_t {
    Ok = 0,
    CannotOpen = -1, // the file cannot be opened or moved
    Malformed = -3,  // a line breaks the file's syntax
};

// Sectioned "key = value" text file, read through a cache of the last file
// loaded. Sections and keys are found without regard to case; values are
// kept exactly.
class SettingsFile {
  public:
    explicit SettingsFile(platform::Dos& dos) : dos_(dos) {}

    // Copies at most `bufferSize` characters of the value (or of the default
    // when the file or the key is missing) into `out`; returns the length.
    std::size_t getSettingString(std::string_view section, std::string_view key,
                                 std::string_view fallback, std::size_t bufferSize,
                                 std::string_view fileName, std::string& out);
    // The value read as a decimal number, or the default when not found.
    std::int32_t getSettingInt(std::string_view section, std::string_view key,
                               std::int32_t fallback, std::string_view fileName);
    // Replaces the value of an existing key; a missing key is not added. The
    // file is rewritten through a temporary copy and stays as it was on any
    // failure.
    SettingsResult writeSetting(std::string_view fileName, std::string_view section,
                                std::string_view key, std::string_view value);
    void releaseSettingsCache();
    bool exists(std::string_view fileName) { return dos_.fileSize(fileName).has_value(); }

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    SettingsResult load(std::string_view fileName);
    const std::string* find(std::string_view section, std::string_view key,
                            std::string_view fileName);

    platform::Dos& dos_;
    std::vector<Section> sections_;
    std::string cachedFile_; // empty while nothing is cached
};

// Reads a number as the settings file writes it: leading blanks, an optional
// sign, digits up to the first other character; no digits give 0. Values
// beyond 32 bits are clamped.
std::int32_t parseSettingNumber(std::string_view text);

} // namespace vantrel
