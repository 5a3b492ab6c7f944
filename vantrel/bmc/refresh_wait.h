#pragma once

#include "platform/clock.h"
#include "platform/ports.h"

#include <cstdint>

namespace vantrel {

// PC/AT port B; bit 4 is the DRAM refresh request bit of timer channel 1,
// which toggles every 15.085 us.
inline constexpr std::uint16_t kPortB = 0x61;
inline constexpr std::uint8_t kRefreshBit = 0x10;

// 66 toggles of the refresh bit make one cycle of about 1 ms.
inline constexpr int kRefreshTogglesPerCycle = 66;
inline constexpr std::uint64_t kRefreshToggleNanos = 15'085;
inline constexpr std::uint64_t kRefreshCycleNanos = kRefreshTogglesPerCycle * kRefreshToggleNanos;

// Busy-waits `cycles` refresh cycles. A cycle whose bit stops toggling ends
// after kRefreshCycleBoundMicros on the clock, so a dead timer makes the wait
// a plain time delay rather than a hang. On a machine whose timer bits do not
// keep time the wait is measured on the clock, at the cycles' nominal length.
inline constexpr std::uint64_t kRefreshCycleBoundMicros = 5000;
void waitRefreshCycles(platform::Ports& ports, platform::Clock& clock, std::uint32_t cycles);

} // namespace vantrel
