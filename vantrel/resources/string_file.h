#pragma once

#include "platform/dos.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Why a string file was refused. Every one of them stops the viewer at
// start-up with the same "not found" message.
enum class StringFileStatus : std::int32_t {
    kOk = 0,
    kNoName = 1,
    kOutOfMemory = 2,
    kOpenFailed = 4,
    kReadFailed = 5, // positioning or reading
    kBadSum = 6,     // the 16-bit words do not add up to 0
    kNoStrings = 7,
    kBadOffset = 8, // an odd offset, or a string not where the previous one ends
};

// The language string file: a count N, N offsets, N lengths (in 16-bit
// characters, terminator included) and the strings back to back, all
// little-endian; the words of the whole file add up to 0 modulo 65536.
// Loading checks and preloads every string; the file stays open until
// release().
class StringFile {
  public:
    StringFileStatus load(platform::Dos& dos, std::string_view fileName);
    void release();
    bool loaded() const { return count_ > 0; }
    std::uint32_t count() const { return count_; }
    // The text of UI string `number` (up to its first 0000h), none when the
    // number is not below the count or nothing is loaded.
    std::optional<std::u16string_view> uiString(std::uint32_t number) const;

  private:
    StringFileStatus readTables(platform::DosFile& file, std::uint64_t size);
    StringFileStatus preload(platform::DosFile& file);

    std::string name_;
    std::unique_ptr<platform::DosFile> file_;
    std::uint32_t count_ = 0;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> lengths_;
    // All strings, as read from the first offset on.
    std::u16string block_;
};

// The start-up load of the viewer's string file into `file`.
inline StringFileStatus loadStringFile(StringFile& file, platform::Dos& dos,
                                       std::string_view fileName) {
    return file.load(dos, fileName);
}

// The language file texts are 16-bit code page 437 characters; the screen
// and the text files take their low bytes.
std::string narrowText(std::u16string_view text);
std::u16string widenText(std::string_view cp437);

} // namespace vantrel
