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

// The baseboard's FRU; its board product name is the one SMBIOS gives.
Bytes baseboardFru(const char* boardName);
Bytes backplaneFru();
Bytes spdEeprom();    // AT24C02 on the BMC's private bus 1
Bytes ds1624Eeprom(); // DS1624S on the BMC's private bus 2
std::vector<Bytes> sensorRecords(bool withBackplane);
std::vector<Bytes> eventRecords(std::uint16_t firstId);

// What tells the preset boards apart in their SMBIOS tables (what the
// configuration scripts' probes look at).
struct BoardModel {
    const char* biosVersion = "CS24.86B.0044.P02.0706151221";
    const char* boardName = "CS2400BB";
    const char* platform = "Calder CS2400 Platform"; // the first OEM string
    std::uint16_t dimmMegabytes = 1024;
    std::uint32_t cpuSignature = 0x000006F7; // family 6, model F, stepping 7
    bool l3Cache = true;
};
Smbios smbiosTables(InterfaceKind interface, std::uint8_t ipmiVersion,
                    const BoardModel& model = {});

} // namespace sim::preset
