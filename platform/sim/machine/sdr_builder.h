#pragma once

#include "sim/machine/machine_state.h"

#include <array>
#include <cstdint>
#include <string>

// Builds sensor data records in the version 51h layout. Every record starts
// with the 5-byte header: record ID (LS byte first), SDR version, record
// type, number of bytes that follow. ID strings are 8-bit ASCII, at most 16
// characters.
namespace sim {

inline constexpr std::uint8_t kSdrFullSensor = 0x01;
inline constexpr std::uint8_t kSdrCompactSensor = 0x02;
inline constexpr std::uint8_t kSdrGenericLocator = 0x10;
inline constexpr std::uint8_t kSdrFruLocator = 0x11;
inline constexpr std::uint8_t kSdrMcLocator = 0x12;

struct SensorKey {
    std::uint8_t owner = 0x20; // IPMB slave address of the owning controller
    std::uint8_t number = 0;
    std::uint8_t entityId = 0x07; // system board
    std::uint8_t entityInstance = 0x01;
    std::uint8_t sensorType = 0;
    std::uint8_t readingType = 0x01; // threshold
};

struct SensorMasks {
    std::uint16_t assertion = 0; // LS byte first on the wire
    std::uint16_t deassertion = 0;
    std::uint16_t reading = 0;
};

// Reading = (M x raw + B x 10^Bexp) x 10^Rexp, in `baseUnit`.
struct Linear {
    std::int16_t m = 1; // 10 bits, two's complement
    std::int16_t b = 0; // 10 bits, two's complement
    std::int8_t rExp = 0;
    std::int8_t bExp = 0;
};

struct FullSensor {
    SensorKey key;
    SensorMasks masks;
    std::uint8_t units1 = 0x00; // bits 7:6 analog data format
    std::uint8_t baseUnit = 0;
    Linear linear;
    std::uint8_t nominal = 0, normalMax = 0, normalMin = 0, maxReading = 0xFF, minReading = 0;
    // Upper non-recoverable, critical, non-critical; lower the same.
    std::array<std::uint8_t, 6> thresholds{};
    std::uint8_t hysteresis = 2;
    std::string name;
};

struct CompactSensor {
    SensorKey key;
    SensorMasks masks;
    std::string name;
};

Bytes fullSensorRecord(std::uint16_t id, const FullSensor& sensor);
Bytes compactSensorRecord(std::uint16_t id, const CompactSensor& sensor);
// A logical FRU device behind the controller at `controller`.
Bytes fruLocatorRecord(std::uint16_t id, std::uint8_t controller, std::uint8_t deviceId,
                       std::uint8_t entityId, const std::string& name);
// A device on a controller's private bus (`bus` = private bus number).
Bytes genericLocatorRecord(std::uint16_t id, std::uint8_t controller, std::uint8_t slave,
                           std::uint8_t bus, std::uint8_t deviceType, std::uint8_t entityId,
                           const std::string& name);
Bytes mcLocatorRecord(std::uint16_t id, std::uint8_t address, std::uint8_t capabilities,
                      std::uint8_t entityId, const std::string& name);

} // namespace sim
