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
    // For devices with work under way on their own: brings it up to the
    // clock. The bus calls it on every access, to any port.
    virtual void catchUp() {}
};

// The machine's I/O space. Every access costs the clock one port-access
// time before the device sees it; ports nobody claims float high (FFh).
class PortBus final : public platform::Ports {
  public:
    explicit PortBus(VirtualClock& clock) : clock_(clock) {}

    // Claims `count` ports from `first` for `device`, which must outlive the
    // bus. A later claim wins where ranges overlap.
    void attach(std::uint16_t first, std::uint16_t count, PortDevice& device);
    // `device` moves on in time even while the host talks to other ports
    // (a transfer on the wire finishes while the host waits on a timer).
    void addTimed(PortDevice& device) { timed_.push_back(&device); }
    // Forgets `device` (every range it claimed, and its timing).
    void detach(PortDevice& device);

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
    void tick();

    VirtualClock& clock_;
    std::vector<Range> ranges_;
    std::vector<PortDevice*> timed_;
};

} // namespace sim
