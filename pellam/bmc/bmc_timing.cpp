#include "bmc/bmc_timing.h"

namespace pellam {
namespace {

std::uint32_t withExtraMillisecond(std::uint32_t ms) {
    return ms % 1000 == 0 ? ms : ms + 1;
}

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

TickEnd BmcTiming::millisecondTicks(std::uint32_t n) {
    const std::uint64_t toggles = std::uint64_t{n} * kTogglesPerMillisecond;
    return countToggles(kRefreshPort, kRefreshBit, toggles, limitFor(std::uint64_t{n} * 1000),
                        never);
}

TickEnd BmcTiming::microsecondTicks(std::uint32_t n) {
    // 0.59659 toggles per microsecond: bit 1 of a 1.19318 MHz counter.
    const std::uint64_t toggles = (std::uint64_t{n} + 1) * 59659 / 100000;
    return countToggles(kTimer1Port, kTimer1Bit, toggles, limitFor(std::uint64_t{n} + 1), never);
}

} // namespace pellam
