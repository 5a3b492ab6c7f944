#pragma once

#include "platform/dos.h"
#include "platform/screen.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// A splash picture: "*SPLASH*", version 01h, width and height (16 bits
// each, LS byte first), the attribute that clears the screen, two unused
// bytes, then 4-byte cells row by row (unused byte, attribute, 16-bit
// character of which the screen shows the low byte).
struct SplashPicture {
    int width = 0;
    int height = 0;
    std::uint8_t screenColour = 0x07;
    // width x height cells, the count taken modulo 65536 as the file does.
    std::vector<platform::Cell> cells;
};

std::optional<SplashPicture> parseSplashFile(std::span<const std::uint8_t> bytes);

// Reads and checks a splash file; none when it is missing, not a splash
// file of version 01h, or shorter than its cells.
std::optional<SplashPicture> loadSplashFile(platform::Dos& dos, std::string_view path);

// The splash file is looked for in the current directory of the current
// drive: "D:\DIR\NAME".
std::string splashPath(platform::Dos& dos, std::string_view name);

} // namespace vantrel
