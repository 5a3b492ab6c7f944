#pragma once

#include <cstdint>

namespace platform {

// x86 I/O space. Byte access for KCS, SMBus host controller and PC timer
// registers; 32-bit access for PCI configuration mechanism 1 (0CF8h/0CFCh).
class Ports {
  public:
    virtual ~Ports() = default;
    virtual std::uint8_t in8(std::uint16_t port) = 0;
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint32_t in32(std::uint16_t port) = 0;
    virtual void out32(std::uint16_t port, std::uint32_t value) = 0;
};

} // namespace platform
