#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Hexadecimal text as the machine file and bmcsim write and read it.
namespace sim {

// Upper-case digits, two per byte, no separators.
std::string toHex(std::span<const std::uint8_t> bytes);
// A number of exactly `digits` upper-case digits ("0A", "0157").
std::string hexNumber(std::uint32_t value, int digits);

// Pairs of hex digits; blanks between pairs are allowed. False on an odd
// digit count or a character that is not a hex digit.
bool parseHex(std::string_view text, Bytes& out);
// One to `maxDigits` hex digits, an optional trailing "h"/"H" allowed.
bool parseHexNumber(std::string_view text, int maxDigits, std::uint32_t& out);

} // namespace sim
