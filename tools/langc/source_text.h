#pragma once

#include "lang_compiler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace langc {

// One line of a source file with its 1-based number.
struct SourceLine {
    int number = 0;
    std::string_view text;
};

// Splits a source into lines (LF or CR LF ends a line).
std::vector<SourceLine> splitLines(std::string_view source);

std::string_view trim(std::string_view text);

// Converts UTF-8 text to 16-bit code page 437 characters. With escapes,
// "\n" gives a line feed (000Ah), "\t" a tab, "\\" and "\"" themselves and
// "\xHH" the code page byte HH. Control characters other than these, bad
// UTF-8, and characters the code page lacks are errors (message set).
std::optional<std::u16string> toCp437(std::string_view utf8, bool escapes, std::string& message);

// Little-endian writers for the binary files.
void putU16(std::vector<std::uint8_t>& out, std::uint16_t value);
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value);
void putChars(std::vector<std::uint8_t>& out, std::u16string_view text);
void patchU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value);

CompileResult failure(std::string_view file, int line, std::string message);

} // namespace langc
