/*
 * Builds the preset board's SDR repository records. Factory helpers fill FullSensor and
 * CompactSensor descriptions owned by the BMC at kBmcAddress, and sensorRecords encodes them
 * through the sdr_builder functions. It then appends locator records for the baseboard FRU, the
 * two private-bus devices and the BMC, plus two backplane locators when asked. Record IDs are
 * handed out in push order starting at 1, so reordering or inserting an entry renumbers every
 * later record.
 */
#include "sim/machine/preset_parts.h"
#include "sim/machine/sdr_builder.h"

namespace sim::preset {
namespace {

// Sensor types and units of the records below.
constexpr std::uint8_t kTemperature = 0x01, kVoltage = 0x02, kFan = 0x04;
constexpr std::uint8_t kDegreesC = 0x01, kVolts = 0x04, kRpm = 0x12;
constexpr std::uint8_t kSigned = 0x80; // analog data format: two's complement

// Threshold event masks: upper thresholds going high; lower going low.
constexpr SensorMasks kUpperMasks{0x0A80, 0x7A80, 0x3838};
constexpr SensorMasks kBothMasks{0x3285, 0x3285, 0x1B1B};
constexpr SensorMasks kLowerMasks{0x3005, 0x0005, 0x0303};

// As the callers fill them, entries 0-2 hold the upper thresholds and 3-5 the lower ones;
// normalMax reuses thresholds[2], so {75, 70, 65, 0, 0, 0} gives 65 for Baseboard Temp.
FullSensor temperature(std::uint8_t number, std::uint8_t entity, std::uint8_t instance,
                       std::array<std::uint8_t, 6> thresholds, const char* name) {
    FullSensor s;
    s.key = {kBmcAddress, number, entity, instance, kTemperature, 0x01};
    s.masks = kUpperMasks;
    s.units1 = kSigned;
    s.baseUnit = kDegreesC;
    s.nominal = 40;
    s.normalMax = thresholds[2];
    s.normalMin = 10;
    // In the two's complement format, 7Fh reads as +127 and 80h as -128, which is the full signed
    // range.
    s.maxReading = 0x7F;
    s.minReading = 0x80;
    s.thresholds = thresholds;
    s.name = name;
    return s;
}

// `m` in millivolts per count; thresholds are raw counts.
FullSensor voltage(std::uint8_t number, std::int16_t m, std::uint8_t nominal, const char* name) {
    FullSensor s;
    s.key = {kBmcAddress, number, 0x07, 0x01, kVoltage, 0x01};
    s.masks = kBothMasks;
    s.baseUnit = kVolts;
    s.linear = {m, 0, -3, 0};
    s.nominal = nominal;
    // Integer division sets the bands. For nominal 188, 188 / 20 = 9 and 188 / 10 = 18, so the
    // normal range is 179-197, the upper thresholds are 206 and 197, and the lower ones 170 and
    // 179. Entries 0 and 3 stay zero.
    s.normalMax = static_cast<std::uint8_t>(nominal + nominal / 20);
    s.normalMin = static_cast<std::uint8_t>(nominal - nominal / 20);
    s.thresholds = {0,
                    static_cast<std::uint8_t>(nominal + nominal / 10),
                    static_cast<std::uint8_t>(nominal + nominal / 20),
                    0,
                    static_cast<std::uint8_t>(nominal - nominal / 10),
                    static_cast<std::uint8_t>(nominal - nominal / 20)};
    s.name = name;
    return s;
}

FullSensor fan(std::uint8_t number, std::uint8_t instance, const char* name) {
    FullSensor s;
    s.key = {kBmcAddress, number, 0x1D, instance, kFan, 0x01};
    s.masks = kLowerMasks;
    s.baseUnit = kRpm;
    // At 64 RPM per count, nominal 78 is 4992 RPM, and the lower thresholds 15 and 20 are 960 and
    // 1280 RPM.
    s.linear = {64, 0, 0, 0}; // 64 RPM per count
    s.nominal = 78;
    s.normalMax = 120;
    s.normalMin = 30;
    s.thresholds = {0, 0, 0, 0, 15, 20};
    s.name = name;
    return s;
}

CompactSensor discrete(std::uint8_t number, std::uint8_t type, std::uint16_t offsets,
                       std::uint8_t entity, const char* name) {
    CompactSensor s;
    s.key = {kBmcAddress, number, entity, 0x01, type, 0x6F};
    // The offsets word fills the first and third mask and the second is zero; every discrete
    // sensor has instance 1 and 6Fh as the key's last byte.
    s.masks = {offsets, 0x0000, offsets};
    s.name = name;
    return s;
}

std::vector<FullSensor> fullSensors() {
    return {
        temperature(0x30, 0x07, 0x01, {75, 70, 65, 0, 0, 0}, "Baseboard Temp"),
        temperature(0x31, 0x0C, 0x01, {55, 50, 45, 0, 0, 0}, "Front Panel Temp"),
        temperature(0x32, 0x03, 0x01, {100, 95, 90, 0, 0, 0}, "Proc 1 Temp"),
        temperature(0x33, 0x03, 0x02, {100, 95, 90, 0, 0, 0}, "Proc 2 Temp"),
        voltage(0x40, 8, 188, "BB +1.5V"),
        voltage(0x41, 18, 183, "BB +3.3V"),
        voltage(0x42, 27, 185, "BB +5.0V"),
        voltage(0x43, 63, 190, "BB +12.0V"),
        voltage(0x44, 7, 186, "Proc 1 Vcore"),
        fan(0x50, 0x01, "Fan 1"),
        fan(0x51, 0x02, "Fan 2"),
        fan(0x52, 0x03, "Fan 3"),
    };
}

std::vector<CompactSensor> compactSensors() {
    return {
        discrete(0x01, 0x23, 0x010F, 0x07, "BMC Watchdog"),
        discrete(0x02, 0x10, 0x0007, 0x07, "Event Log"),
        discrete(0x03, 0x12, 0x003F, 0x07, "System Event"),
        discrete(0x04, 0x0F, 0x0007, 0x07, "POST Error"),
        discrete(0x05, 0x1D, 0x001F, 0x07, "System Boot"),
        discrete(0x08, 0x07, 0x07FF, 0x03, "Proc 1 Status"),
        discrete(0x09, 0x07, 0x07FF, 0x03, "Proc 2 Status"),
        discrete(0x0A, 0x0C, 0x003F, 0x20, "Memory ECC"),
        discrete(0x0B, 0x13, 0x03FF, 0x07, "Critical Int"),
        discrete(0x0C, 0x05, 0x0001, 0x17, "Chassis Intru"),
        discrete(0x0D, 0x08, 0x000F, 0x0A, "PS1 Status"),
    };
}

} // namespace

// With the lists above, IDs run 0001h-000Ch for the 12 full records, 000Dh-0017h for the 11
// compact ones and 0018h-001Bh for the four locators. The backplane adds 001Ch and 001Dh.
std::vector<Bytes> sensorRecords(bool withBackplane) {
    std::vector<Bytes> records;
    std::uint16_t id = 0x0001;
    for (const auto& sensor : fullSensors()) {
        records.push_back(fullSensorRecord(id++, sensor));
    }
    for (const auto& sensor : compactSensors()) {
        records.push_back(compactSensorRecord(id++, sensor));
    }
    records.push_back(fruLocatorRecord(id++, kBmcAddress, 0x00, 0x07, "Baseboard FRU"));
    records.push_back(
        genericLocatorRecord(id++, kBmcAddress, 0xA0, 1, 0x09, 0x07, "Config EEPROM"));
    records.push_back(genericLocatorRecord(id++, kBmcAddress, 0x90, 2, 0x02, 0x07, "DS1624S Temp"));
    records.push_back(mcLocatorRecord(id++, kBmcAddress, 0xBF, 0x07, "Baseboard BMC"));
    if (withBackplane) {
        records.push_back(fruLocatorRecord(id++, kBackplaneAddress, 0x00, 0x0F, "HSBP FRU"));
        records.push_back(mcLocatorRecord(id++, kBackplaneAddress, 0x29, 0x0F, "HSBP Controller"));
    }
    return records;
}

} // namespace sim::preset
