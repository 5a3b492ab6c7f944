#pragma once

#include <cstdint>

namespace pellam {

// Whether a sequence of steps reports each failure as it happens (where
// nobody reports after it) or hands its result back for the caller to
// report once.
enum class Failures : std::uint8_t { Returned, Reported };

} // namespace pellam
