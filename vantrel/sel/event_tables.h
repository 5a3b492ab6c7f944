#pragma once

#include "sel/range_table.h"

#include <cstdint>
#include <optional>

// The value-to-text tables of event decoding: keys to UI string numbers.
namespace vantrel::event_tables {

inline constexpr std::uint8_t kEvmRev15 = 0x04; // IPMI 1.5 event messages
inline constexpr std::uint8_t kEvmRev10 = 0x03; // IPMI 1.0 event messages

// Sensor-type names: which table depends on the event message revision.
RangeTable sensorTypeNames(std::uint8_t evmRev);
// System software IDs (generator ID low byte shifted right by 1).
RangeTable softwareIds();
// IPMB slave addresses (generator ID low byte).
RangeTable slaveAddresses();
// Threshold offsets (event type 01h).
RangeTable thresholdOffsets();
// Generic discrete tables by event type (02h, 07h, 0Ah, 0Bh, 0Ch); none
// for other types.
std::optional<RangeTable> genericOffsets(std::uint8_t eventType);
// Two-state tables by event type (03h-06h, 08h, 09h), keyed by ED1 bit 0.
std::optional<RangeTable> twoStateNames(std::uint8_t eventType);
// Severities: the event type 07h table, keyed by ED2 bits 7:4.
RangeTable severities();
// Sensor-specific offsets (event type 6Fh) of a sensor type; none when the
// sensor type has no table under this revision.
std::optional<RangeTable> sensorSpecificOffsets(std::uint8_t sensorType, std::uint8_t evmRev);

RangeTable firmwareErrors();   // key ED2
RangeTable firmwareProgress(); // key ED2
RangeTable bootEvents();       // key ED2 bits 7:4
RangeTable bootTypes();        // key ED2 bits 3:0
RangeTable pefActions();       // key ED2 bits 5:0
RangeTable postCodes();        // key: the 16-bit POST code

} // namespace vantrel::event_tables
