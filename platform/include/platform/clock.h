#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Time for busy waits and time stamps. The simulated machine runs on a
// virtual clock: every port access and every clock read costs a little
// virtual time and delay() advances it, so waits end at once and time-outs
// are deterministic.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the program started; never goes backwards.
    virtual std::uint64_t millis() = 0;
    // Microseconds since the program started (for benchmarks and traces).
    virtual std::uint64_t micros() = 0;
    virtual void delay(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t secondsSinceMidnight() = 0;
    virtual std::tm localTime() = 0;
};

} // namespace platform
