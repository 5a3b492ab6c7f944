#pragma once

#include "sim/devices/port_bus.h"
#include "sim/machine/machine_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// PCI configuration mechanism 1: a 32-bit address latch at 0CF8h (bit 31
// enable, bus 23-16, device 15-11, function 10-8, register 7-2) and the data
// window at 0CFCh-0CFFh (byte lanes by the low port bits). Configuration space
// is read-only here; functions that do not exist read all ones.
class PciConfig final : public PortDevice {
  public:
    static constexpr std::uint16_t kAddressPort = 0xCF8;
    static constexpr std::uint16_t kDataPort = 0xCFC;
    static constexpr std::uint32_t kEnable = 0x80000000u;

    explicit PciConfig(const std::vector<PciFunction>& functions);
    // Claims 0CF8h-0CFFh.
    void attachTo(PortBus& bus);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint32_t in32(std::uint16_t port) override;
    void out32(std::uint16_t port, std::uint32_t value) override;

    // Direct configuration read, as the BIOS does it; nullopt when absent.
    std::optional<std::uint32_t> readDword(std::uint8_t bus, std::uint8_t device,
                                           std::uint8_t function, std::uint8_t reg) const;

    // The 256-byte configuration header of a described function.
    static std::array<std::uint8_t, 256> configSpace(const PciFunction& function);

  private:
    struct Slot {
        std::uint8_t bus = 0, device = 0, function = 0;
        std::array<std::uint8_t, 256> space{};
    };
    const Slot* find(std::uint8_t bus, std::uint8_t device, std::uint8_t function) const;
    std::optional<std::uint32_t> latchedDword() const;

    std::vector<Slot> slots_;
    std::uint32_t address_ = 0;
};

} // namespace sim
