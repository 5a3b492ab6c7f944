#pragma once

#include "platform/ports.h"
#include "sim/devices/virtual_clock.h"

#include <cstdint>
#include <vector>

namespace sim {

// A device that answers a range of I/O ports. 32-bit accesses default to
// four byte accesses, LS byte at the lowest port, as on an ISA bus.
class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t in8(std::uint16_t port) = 0;
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint32_t in32(std::uint16_t port);
    virtual void out32(std::uint16_t port, std::uint32_t value);
};

// The machine's I/O space. Every access costs the clock one port-access
// time before the device sees it; ports nobody claims float high (FFh).
class PortBus final : public platform::Ports {
  public:
    explicit PortBus(VirtualClock& clock) : clock_(clock) {}

    // Claims `count` ports from `first` for `device`, which must outlive the
    // bus. A later claim wins where ranges overlap.
    void attach(std::uint16_t first, std::uint16_t count, PortDevice& device);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint32_t in32(std::uint16_t port) override;
    void out32(std::uint16_t port, std::uint32_t value) override;

  private:
    struct Range {
        std::uint32_t first = 0;
        std::uint32_t end = 0; // one past the last port
        PortDevice* device = nullptr;
    };
    PortDevice* find(std::uint16_t port) const;

    VirtualClock& clock_;
    std::vector<Range> ranges_;
};

} // namespace sim
