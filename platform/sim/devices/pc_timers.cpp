#include "sim/devices/pc_timers.h"

namespace sim {

namespace {
constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
constexpr std::uint8_t kPortBWritable = 0x0F;
} // namespace

void PcTimers::attachTo(PortBus& bus) {
    bus.attach(0x40, 4, *this);
    bus.attach(kPortB, 1, *this);
}

std::uint64_t PcTimers::timerTicks() const {
    // Split so that the product cannot overflow 64 bits on long runs.
    const std::uint64_t now = clock_.nanos();
    const std::uint64_t seconds = now / kNanosPerSecond;
    const std::uint64_t rest = now % kNanosPerSecond;
    return seconds * kTimerHz + rest * kTimerHz / kNanosPerSecond;
}

std::uint8_t PcTimers::in8(std::uint16_t port) {
    if (port == kPortB) {
        const bool refresh = (clock_.nanos() / kRefreshToggleNanos) % 2 != 0;
        return static_cast<std::uint8_t>(portBLatch_ | (refresh ? kRefreshBit : 0));
    }
    if (port == kChannel1Port) {
        // Mode 2 counts divisor, divisor - 1, ..., 1, then reloads.
        return static_cast<std::uint8_t>(kRefreshDivisor - timerTicks() % kRefreshDivisor);
    }
    return 0xFF; // channels 0 and 2 and the write-only control port are not modelled
}

void PcTimers::out8(std::uint16_t port, std::uint8_t value) {
    if (port == kPortB) {
        portBLatch_ = value & kPortBWritable;
    }
    // Reprogramming the timer is ignored: the BIOS settings are all the
    // programs rely on.
}

} // namespace sim
