/*
 * Converts millisecond, microsecond and nanosecond requests into clock waits or timer-bit toggle
 * counts on the BmcTiming machine's clock and ports. Tick waits count port toggles only when the
 * clock reports that timer bits keep time; otherwise they sleep the equivalent measured length.
 */
#include "bmc/bmc_timing.h"

namespace pellam {
namespace {

// Adds one millisecond unless ms is a whole number of seconds: 250 becomes 251, while 1000 and 0
// stay as they are.
std::uint32_t withExtraMillisecond(std::uint32_t ms) {
    return ms % 1000 == 0 ? ms : ms + 1;
}

// The stop condition for plain tick waits, so these end only by count or by the clock limit.
constexpr bool never() {
    return false;
}

} // namespace

void BmcTiming::delay(std::uint32_t ms) {
    machine_.clock.delay(withExtraMillisecond(ms));
}

std::uint64_t BmcTiming::deadline(std::uint32_t ms) {
    return machine_.clock.millis() + withExtraMillisecond(ms);
}

void BmcTiming::sleepMeasured(std::uint64_t nanos) {
    const std::uint64_t start = machine_.clock.micros();
    // Rounds up to whole microseconds: 1500 ns gives 2 us. A wait of 2500 us sleeps 1 ms and
    // watches the clock for the rest.
    const std::uint64_t length = (nanos + 999) / 1000;
    // Whole milliseconds asleep, the rest spent watching the clock.
    if (length >= 2000)
        machine_.clock.delay(static_cast<std::uint32_t>(length / 1000 - 1));
    while (machine_.clock.micros() - start < length) {
    }
}

TickEnd BmcTiming::millisecondTicks(std::uint32_t n) {
    // For n = 5 this is 330 toggles with a clock allowance of limitFor(5000) = 12 ms.
    const std::uint64_t toggles = std::uint64_t{n} * kTogglesPerMillisecond;
    if (!machine_.clock.timerBitsKeepTime()) {
        sleepMeasured(toggles * kRefreshToggleNanos);
        return TickEnd::Counted;
    }
    return countToggles(kRefreshPort, kRefreshBit, toggles, limitFor(std::uint64_t{n} * 1000),
                        never);
}

TickEnd BmcTiming::microsecondTicks(std::uint32_t n) {
    // 0.59659 toggles per microsecond: bit 1 of a 1.19318 MHz counter.
    const std::uint64_t toggles = (std::uint64_t{n} + 1) * 59659 / 100000;
    if (!machine_.clock.timerBitsKeepTime()) {
        sleepMeasured(toggles * kTimer1ToggleNanos);
        return TickEnd::Counted;
    }
    // For n = 9 this is 10 x 59659 / 100000 = 5 toggles, with limitFor(10) = 2 ms.
    return countToggles(kTimer1Port, kTimer1Bit, toggles, limitFor(std::uint64_t{n} + 1), never);
}

} // namespace pellam
