#pragma once

#include "core/prg_error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pellam {

// Hexadecimal numbers of addresses and values in scripts, description files
// and the command line. Digits are accepted in either case.

// 1 or 2 hex digits, first digit high. 0 with the byte, or kAlreadyReported with the byte
// set to 0 for any other text.
ErrorCode hexByte(std::string_view text, std::uint8_t& out);

// 1 to 2n hex digits for n = out.size() >= 1, stored right-aligned with the
// most significant byte first ("5" with n = 2 gives 00h 05h). 0, or
// kInvalidHexLength for a wrong length or a character that is not a hex digit.
ErrorCode hexBytes(std::string_view text, std::span<std::uint8_t> out);

// 0 to 4 hex digits (the empty text is 0); none for anything else.
std::optional<std::uint16_t> parseHexWord(std::string_view text);

// The value of one hex digit, or none.
std::optional<std::uint8_t> hexDigitValue(char c);

} // namespace pellam
