#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <ctime>

namespace sim {

// Local wall-clock time at which the virtual machine starts.
struct ClockStart {
    int year = 2026, month = 1, day = 1;
    int hour = 8, minute = 0, second = 0;
};

// The simulated machine's time base: a nanosecond counter that only moves
// when the machine is used. Port accesses (charged by the port bus) and
// clock reads cost a little virtual time, so a busy wait on millis() always
// ends; delay() advances exactly by the time asked for.
class VirtualClock final : public platform::Clock {
  public:
    static constexpr std::uint64_t kPortAccessNanos = 1000; // 1 us per I/O access
    static constexpr std::uint64_t kClockReadNanos = 100;   // 0.1 us per clock read

    explicit VirtualClock(ClockStart start = {});

    // Current virtual time without charging for the look.
    std::uint64_t nanos() const { return nanos_; }
    void advance(std::uint64_t nanoseconds) { nanos_ += nanoseconds; }

    // Local time as seconds since 1970-01-01 00:00:00 (IPMI time stamps),
    // without charging for the look.
    std::uint32_t secondsSinceEpoch() const;

    std::uint64_t millis() override;
    std::uint64_t micros() override;
    void delay(std::uint32_t milliseconds) override;
    void pauseMicros(std::uint32_t micros) override { advance(std::uint64_t{micros} * 1'000); }
    std::uint32_t secondsSinceMidnight() override;
    std::tm localTime() override;

  private:
    std::int64_t startSeconds_ = 0; // start as seconds since 1970-01-01 local
    std::uint64_t nanos_ = 0;
};

} // namespace sim
