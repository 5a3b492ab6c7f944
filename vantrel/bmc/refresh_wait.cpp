#include "bmc/refresh_wait.h"

namespace vantrel {

namespace {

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

} // namespace

void waitRefreshCycles(platform::Ports& ports, platform::Clock& clock, std::uint32_t cycles) {
    for (std::uint32_t i = 0; i < cycles; ++i)
        waitOneCycle(ports, clock);
}

} // namespace vantrel
