/*
 * Busy-waits a number of DRAM refresh cycles. Normally it counts toggles of the port B refresh
 * bit, one cycle at a time. When the clock reports that the timer bits do not keep time, it
 * instead waits the cycles' nominal length on the clock.
 */
#include "bmc/refresh_wait.h"

namespace vantrel {

namespace {

// Counts 66 changes of the bit. The time bound is checked only on reads where the bit has not
// changed, and it runs from the start of this cycle.
void waitOneCycle(platform::Ports& ports, platform::Clock& clock) {
    const std::uint64_t start = clock.micros();
    std::uint8_t last = ports.in8(kPortB) & kRefreshBit;
    int toggles = 0;
    while (toggles < kRefreshTogglesPerCycle) {
        const std::uint8_t now = ports.in8(kPortB) & kRefreshBit;
        if (now != last) {
            last = now;
            ++toggles;
        } else if (clock.micros() - start >= kRefreshCycleBoundMicros) {
            return;
        }
    }
}

// Where the refresh bit does not keep time, the cycles are their length on
// the clock.
void waitMeasured(platform::Clock& clock, std::uint32_t cycles) {
    // Multiplying before dividing keeps the sub-microsecond part: 10 cycles give 10 × 66 × 15085
    // ns = 9956 us.
    const std::uint64_t length = std::uint64_t{cycles} * kRefreshCycleNanos / 1000;
    const std::uint64_t start = clock.micros();
    // For long waits, length / 1000 - 1 (9 for 9956 us) goes to delay first; the spin against
    // start then finishes the wait.
    if (length >= 2000)
        clock.delay(static_cast<std::uint32_t>(length / 1000 - 1));
    while (clock.micros() - start < length) {
    }
}

} // namespace

void waitRefreshCycles(platform::Ports& ports, platform::Clock& clock, std::uint32_t cycles) {
    if (!clock.timerBitsKeepTime()) {
        waitMeasured(clock, cycles);
        return;
    }
    for (std::uint32_t i = 0; i < cycles; ++i)
        waitOneCycle(ports, clock);
}

} // namespace vantrel
