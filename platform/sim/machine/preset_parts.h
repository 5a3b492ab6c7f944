#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <vector>

// The pieces the presets are assembled from.
namespace sim::preset {

inline constexpr std::uint8_t kBmcAddress = 0x20;
inline constexpr std::uint8_t kBackplaneAddress = 0xC0; // hot-swap backplane controller
inline constexpr std::uint32_t kManufacturerId = 0x000157;
// 2026-11-02 08:14:05 UTC: the last power-on of the preset board.
inline constexpr std::uint32_t kPowerOnTime = 1793607245;

Bytes baseboardFru();
Bytes backplaneFru();
Bytes spdEeprom();    // AT24C02 on the BMC's private bus 1
Bytes ds1624Eeprom(); // DS1624S on the BMC's private bus 2
std::vector<Bytes> sensorRecords(bool withBackplane);
std::vector<Bytes> eventRecords(std::uint16_t firstId);
Smbios smbiosTables(InterfaceKind interface, std::uint8_t ipmiVersion);

} // namespace sim::preset
