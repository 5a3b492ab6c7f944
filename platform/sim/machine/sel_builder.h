#pragma once

#include "sim/machine/machine_state.h"

#include <array>
#include <cstdint>

// Builds 16-byte SEL records; multi-byte fields LS byte first.
namespace sim {

inline constexpr std::uint8_t kSelSystemEvent = 0x02;

struct SelEvent {
    std::uint32_t timestamp = 0; // seconds since 1970; up to 20000000h: since BMC start-up
    std::uint16_t generator = 0x0020;
    std::uint8_t evmRev = 0x04; // 04h: IPMI 1.5 event message, 03h: IPMI 1.0
    std::uint8_t sensorType = 0;
    std::uint8_t sensorNumber = 0;
    std::uint8_t eventType = 0; // bit 7 set: deassertion
    std::array<std::uint8_t, 3> data{0xFF, 0xFF, 0xFF};
};

Bytes selEventRecord(std::uint16_t id, const SelEvent& event);
// Record types C0h-DFh: time stamp, 3-byte manufacturer ID, 6 OEM bytes.
Bytes selOemStampedRecord(std::uint16_t id, std::uint8_t type, std::uint32_t timestamp,
                          std::uint32_t manufacturer, const std::array<std::uint8_t, 6>& data);
// Record types E0h-FFh: 13 OEM bytes.
Bytes selOemRecord(std::uint16_t id, std::uint8_t type, const std::array<std::uint8_t, 13>& data);

} // namespace sim
