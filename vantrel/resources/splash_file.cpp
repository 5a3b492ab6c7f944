/*
 * Reads a splash picture into a width, a height, a screen colour and one cell per character
 * position. loadSplashFile reads at most a header plus 65536 cells' worth of bytes and hands them
 * to parseSplashFile. parseSplashFile checks the magic, the version and the length before it
 * copies any cell. splashPath builds the name the picture is looked for under.
 */
#include "resources/splash_file.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr std::string_view kMagic = "*SPLASH*";
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kCellSize = 4;
// A splash file holds at most 65535 cells of 4 bytes and its header.
constexpr std::uint64_t kMaxSplashFileSize = kHeaderSize + kCellSize * 0x10000;

std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

} // namespace

std::optional<SplashPicture> parseSplashFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()) ||
        bytes[8] != kVersion)
        return std::nullopt;
    SplashPicture picture;
    picture.width = le16(bytes, 9);
    picture.height = le16(bytes, 11);
    picture.screenColour = bytes[13];
    // Only the low 16 bits of the product are kept: 80 x 25 gives 2000 cells, which need 16 + 8000
    // bytes, while 256 x 256 gives 0 cells.
    const std::size_t count = (static_cast<std::size_t>(picture.width) * picture.height) & 0xFFFF;
    if (bytes.size() < kHeaderSize + kCellSize * count)
        return std::nullopt;
    picture.cells.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderSize + kCellSize * i;
        // Each cell takes its attribute from byte 1 and the character's low byte from byte 2; byte
        // 0 and the character's high byte are skipped.
        picture.cells[i] = platform::Cell{bytes[at + 2], bytes[at + 1]};
    }
    return picture;
}

std::optional<SplashPicture> loadSplashFile(platform::Dos& dos, std::string_view path) {
    auto opened = dos.open(path, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return std::nullopt;
    const auto size = std::min<std::uint64_t>(opened.file->size(), kMaxSplashFileSize);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto got = opened.file->read(std::span(bytes).subspan(done));
        if (got == 0)
            break;
        done += got;
    }
    // A read that returns nothing ends the loop, and the vector is cut to what was read, so a
    // short read fails the length check in parseSplashFile.
    bytes.resize(done);
    opened.file->close();
    return parseSplashFile(bytes);
}

std::string splashPath(platform::Dos& dos, std::string_view name) {
    const char drive = dos.currentDrive();
    std::string dir = dos.currentDirectory(drive).value_or("\\");
    // With no current directory the fallback "\" is dropped here, giving "C:\NAME" on drive C.
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return std::string(1, drive) + ":" + dir + "\\" + std::string(name);
}

} // namespace vantrel
