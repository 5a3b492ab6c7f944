#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The glyph a PC text screen shows for a code page 437 byte, as a Unicode
// code point. Control bytes 01h-1Fh show their graphic forms (smileys, arrows).
char32_t cp437ToUnicode(std::uint8_t ch);

// The code page 437 byte showing `cp`, none when the code page lacks it.
std::optional<std::uint8_t> unicodeToCp437(char32_t cp);

// Appends `cp` as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// CP437 text to UTF-8 (each byte through cp437ToUnicode).
std::string cp437ToUtf8(std::string_view cp437);

// CP437 console text to UTF-8: bytes below 80h (ASCII and the control
// characters a console acts on: line feed, carriage return, tab, bell) stay
// as they are, the others become their glyphs.
std::string cp437TextToUtf8(std::string_view cp437);

} // namespace common
