#pragma once

#include "platform/bios.h"
#include "platform/ports.h"

#include <cstdint>

// PCI configuration space through mechanism 1: the address (enable bit 31,
// bus 23-16, device 15-11, function 10-8, dword register 7-2) goes to 0CF8h,
// the dword comes from 0CFCh.
namespace hw {

inline constexpr std::uint16_t kPciAddressPort = 0xCF8;
inline constexpr std::uint16_t kPciDataPort = 0xCFC;

inline constexpr std::uint8_t kPciSuccessful = 0x00;
inline constexpr std::uint8_t kPciFunctionNotSupported = 0x81;
inline constexpr std::uint8_t kPciBadRegisterNumber = 0x87;

std::uint32_t pciConfigAddress(std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                               std::uint8_t reg);

// True when 0CF8h keeps the enable bit written to it (mechanism 1 decoded).
bool pciMechanismOnePresent(platform::Ports& ports);

// The dword holding `reg` (its low two bits are ignored).
std::uint32_t pciReadConfigDword(platform::Ports& ports, std::uint8_t bus, std::uint8_t device,
                                 std::uint8_t function, std::uint8_t reg);

// PCI BIOS Read Configuration Word served over mechanism 1: 87h for an odd
// register or a device or function number out of range, else the word.
platform::PciBiosWord pciBiosReadConfigWord(platform::Ports& ports, std::uint8_t bus,
                                            std::uint8_t device, std::uint8_t function,
                                            std::uint8_t reg);

} // namespace hw
