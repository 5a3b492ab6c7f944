#pragma once

#include "core/prg_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pellam {

class LibFunct;

// One line of the FRU display for a field with its label and maximum length,
// written to the console and the run log. 0, or kReadingStringLength
// (reported) when the field is longer than its maximum.
ErrorCode printFieldLine(LibFunct& console, std::string_view label, std::size_t maxLength,
                         std::uint8_t typeLength, std::span<const std::uint8_t> data);

} // namespace pellam
