#pragma once

namespace fuzz {

// Calls abort() when a promise of the code under test does not hold, so
// that the fuzzer reports it as a crash with its input.
inline void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

} // namespace fuzz
