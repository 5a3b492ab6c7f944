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
    // Gives up the processor for about `micros` microseconds between two
    // polls of a device. A clock that cannot wait does nothing: the caller
    // polls again at once, as it did before pauses existed.
    virtual void pauseMicros(std::uint32_t micros) { (void)micros; }
    virtual std::uint32_t secondsSinceMidnight() = 0;
    virtual std::tm localTime() = 0;
    // True when the PC timer's toggle bits (port 61h bit 4 and timer
    // channel 1) keep time on this machine, so a busy wait may count them.
    // The simulated machine drives them from its virtual clock. Real
    // machines answer false: there (and under QEMU, which flips the refresh
    // bit on every read) a wait counted in toggles is measured on this clock
    // instead, at its nominal length.
    virtual bool timerBitsKeepTime() const { return true; }
};

} // namespace platform
