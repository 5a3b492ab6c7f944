#pragma once

#include "core/transport_state.h"
#include "platform/poll_pacing.h"

#include <algorithm>
#include <cstdint>

namespace pellam {

// PC timer hardware the busy waits count on.
inline constexpr std::uint16_t kRefreshPort = 0x61; // bit 4 toggles about every 15 us
inline constexpr std::uint8_t kRefreshBit = 0x10;
inline constexpr std::uint16_t kTimer1Port = 0x41; // timer channel 1 counter
inline constexpr std::uint8_t kTimer1Bit = 0x02;
// Refresh-bit toggles in about one millisecond.
inline constexpr std::uint32_t kTogglesPerMillisecond = 66;
// The time one toggle stands for: the refresh bit every 15.085 us, bit 1 of
// timer channel 1 (a 1.19318 MHz counter) every 1.676 us.
inline constexpr std::uint64_t kRefreshToggleNanos = 15'085;
inline constexpr std::uint64_t kTimer1ToggleNanos = 1'676;

// How a toggle-counting wait ended.
enum class TickEnd : std::uint8_t {
    Counted,    // all toggles seen
    Condition,  // the caller's condition became true first
    ClockLimit, // the bit stopped toggling: ended by the clock instead
};

// The transport's busy waits. The toggle-counting waits also watch the clock:
// a timer bit that never toggles (a dead port) ends the wait after about twice
// its nominal length instead of hanging the program. On a machine whose timer
// bits do not keep time (real hardware, QEMU) a wait of N toggles is measured
// on the clock at N times the toggle's length, with no timer port read.
class BmcTiming {
  public:
    explicit BmcTiming(const BmcPlatform& machine) : machine_(machine) {}

    // Waits ms milliseconds, one more when ms is not a multiple of 1000.
    void delay(std::uint32_t ms);
    // The clock value at which ms milliseconds (same rule) have passed.
    std::uint64_t deadline(std::uint32_t ms);
    bool passed(std::uint64_t deadline) { return machine_.clock.millis() >= deadline; }

    // n cycles of 66 refresh-bit toggles, about n milliseconds.
    TickEnd millisecondTicks(std::uint32_t n);
    // truncate((n + 1) x 0.59659) toggles of timer channel 1 bit 1, about
    // n + 1 microseconds.
    TickEnd microsecondTicks(std::uint32_t n);

    // Counts `toggles` changes of `bit` at `port`, asking `stop` at the pace
    // of platform::PollPacing (before every read at first, then after
    // growing numbers of toggles) and once more at the end; ends early when
    // stop() is true or the clock passes `limitMs`.
    template <class Stop>
    TickEnd countToggles(std::uint16_t port, std::uint8_t bit, std::uint64_t toggles,
                         std::uint64_t limitMs, Stop stop);

    // Waits `nanos` on the clock, asking `stop` in between: at once at first,
    // then after pauses (Clock::pauseMicros) paced by platform::PollPacing.
    template <class Stop>
    TickEnd measuredWait(std::uint64_t nanos, Stop stop);
    // Sleeps `nanos` on the clock.
    void sleepMeasured(std::uint64_t nanos);

    // The clock allowance of a wait whose nominal length is `micros`.
    static std::uint64_t limitFor(std::uint64_t micros) { return 2 * (micros / 1000) + 2; }

  private:
    BmcPlatform machine_;
};

template <class Stop>
TickEnd BmcTiming::countToggles(std::uint16_t port, std::uint8_t bit, std::uint64_t toggles,
                                std::uint64_t limitMs, Stop stop) {
    if (!machine_.clock.timerBitsKeepTime())
        return measuredWait(
            toggles * (port == kRefreshPort ? kRefreshToggleNanos : kTimer1ToggleNanos), stop);
    const std::uint64_t limit = machine_.clock.millis() + limitMs;
    const std::uint64_t toggleNanos =
        port == kRefreshPort ? kRefreshToggleNanos : kTimer1ToggleNanos;
    // `stop` is asked before every read at first, then only once the
    // pacing's pause has passed in toggles: the count stays the wait's length.
    platform::PollPacing pacing;
    std::uint64_t askAt = 0;
    std::uint8_t last = machine_.ports.in8(port) & bit;
    for (std::uint64_t seen = 0; seen < toggles;) {
        if (seen >= askAt) {
            if (stop())
                return TickEnd::Condition;
            askAt = seen + (pacing.nextPauseMicros() * 1000ULL + toggleNanos - 1) / toggleNanos;
        }
        const std::uint8_t now = machine_.ports.in8(port) & bit;
        if (now != last) {
            last = now;
            ++seen;
        } else if (machine_.clock.millis() >= limit) {
            return TickEnd::ClockLimit;
        }
    }
    return stop() ? TickEnd::Condition : TickEnd::Counted;
}

template <class Stop>
TickEnd BmcTiming::measuredWait(std::uint64_t nanos, Stop stop) {
    const std::uint64_t end = machine_.clock.micros() + (nanos + 999) / 1000;
    platform::PollPacing pacing;
    for (;;) {
        if (stop())
            return TickEnd::Condition;
        const std::uint64_t now = machine_.clock.micros();
        if (now >= end)
            return TickEnd::Counted;
        // Asleep between the reads, never past the end of the wait.
        if (const std::uint32_t pause = pacing.nextPauseMicros(); pause != 0)
            machine_.clock.pauseMicros(
                static_cast<std::uint32_t>(std::min<std::uint64_t>(pause, end - now)));
    }
}

} // namespace pellam
