#pragma once

#include "sim/devices/port_bus.h"
#include "sim/devices/virtual_clock.h"

#include <cstdint>

namespace sim {

// The PC timer hardware the programs' busy waits count on, driven by the
// virtual clock:
// - port 61h bit 4, the refresh-request bit, toggles every 15 us;
// - port 41h reads timer channel 1's counter (the BIOS sets it to mode 2,
//   LS byte only, divisor 18), clocked at 1.193182 MHz, so its bit 1 changes
//   about every 1.68 us.
class PcTimers final : public PortDevice {
  public:
    static constexpr std::uint16_t kChannel1Port = 0x41;
    static constexpr std::uint16_t kControlPort = 0x43;
    static constexpr std::uint16_t kPortB = 0x61;
    static constexpr std::uint8_t kRefreshBit = 0x10;
    static constexpr std::uint64_t kRefreshToggleNanos = 15'000;
    static constexpr std::uint64_t kTimerHz = 1'193'182;
    static constexpr std::uint8_t kRefreshDivisor = 18;

    explicit PcTimers(VirtualClock& clock) : clock_(clock) {}
    // Claims 40h-43h and 61h.
    void attachTo(PortBus& bus);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;

    // Input clock ticks of the timer since the machine started.
    std::uint64_t timerTicks() const;

  private:
    VirtualClock& clock_;
    std::uint8_t portBLatch_ = 0; // speaker gate and data bits as last written
};

} // namespace sim
