/*
 * Holds constant lookup tables that map record codes to UI string numbers and hands them out as
 * RangeTable views. Each table is built at compile time from join, consecutive and range pieces.
 * The static_asserts check that the sensor-type tables cover every key and that chosen entries
 * land on the intended strings. Tables chosen by event type are found by linear search over small
 * arrays, and sensor-specific tables by sensor type and event-message revision; no match gives
 * std::nullopt.
 */
#include "sel/event_tables.h"

#include <algorithm>
#include <array>

namespace vantrel::event_tables {
namespace {

// Sensor-type names. 0Fh, 28h and 29h are named only in IPMI 1.5 and 2.0
// events (EvMRev 04h), as are the types IPMI 2.0 added (2Ah to 2Ch).
constexpr auto kSensorTypes15 =
    join(consecutive<15>(202), range(218, 0x0F, 0x0F), consecutive<26>(219, 0x10),
         consecutive<3>(679, 0x2A), range(245, 0x2D, 0xBF), range(246, 0xC0, 0xFF));
// Under other revisions, 0Fh gets string 217 instead of 218, 10h-27h keep 219-242, and 28h-BFh
// share string 245. consecutive<N>(s, k) gives N keys from k with strings from s, as the
// assertions below check.
constexpr auto kSensorTypes10 =
    join(consecutive<15>(202), range(217, 0x0F, 0x0F), consecutive<24>(219, 0x10),
         range(245, 0x28, 0xBF), range(246, 0xC0, 0xFF));

// Keyed by bits 7:1 of the generator ID, so 00h-7Fh occur. Each block of 16 IDs shares a string,
// and 40h onward share one.
constexpr auto kSoftwareIds =
    join(range(190, 0x00, 0x0F), range(191, 0x10, 0x1F), range(192, 0x20, 0x2F),
         range(193, 0x30, 0x3F), range(194, 0x40, 0xFF));
// Single IPMB addresses only; any other address has no entry.
constexpr auto kSlaveAddresses =
    join(range(195, 0x20, 0x20), range(196, 0x22, 0x22), range(197, 0xC0, 0xC0),
         range(198, 0xC2, 0xC2), range(199, 0xC8, 0xC8), range(597, 0x28, 0x28));

constexpr auto kThreshold = consecutive<12>(443);

// Pairs an event type with its offset table for byType.
struct TypeTable {
    std::uint8_t eventType;
    RangeTable offsets;
};

constexpr auto kGeneric02 = consecutive<3>(455);
constexpr auto kGeneric07 = consecutive<9>(458);
constexpr auto kGeneric0A = consecutive<9>(467);
constexpr auto kGeneric0B = consecutive<8>(476);
constexpr auto kGeneric0C = consecutive<4>(484);
// No type here also appears in kTwoState, so the order in which run checks the two tables does not
// change a result.
constexpr TypeTable kGeneric[] = {
    {0x02, kGeneric02}, {0x07, kGeneric07}, {0x0A, kGeneric0A},
    {0x0B, kGeneric0B}, {0x0C, kGeneric0C},
};

constexpr auto kTwoState03 = consecutive<2>(488);
constexpr auto kTwoState04 = consecutive<2>(490);
constexpr auto kTwoState05 = consecutive<2>(492);
constexpr auto kTwoState06 = consecutive<2>(494);
constexpr auto kTwoState08 = consecutive<2>(496);
constexpr auto kTwoState09 = consecutive<2>(498);
constexpr TypeTable kTwoState[] = {
    {0x03, kTwoState03}, {0x04, kTwoState04}, {0x05, kTwoState05},
    {0x06, kTwoState06}, {0x08, kTwoState08}, {0x09, kTwoState09},
};

// Sensor-specific offsets by sensor type, with the offsets IPMI 2.0 added
// (strings 624 on). A row with `evmRev15Only` names its offsets only in
// IPMI 1.5 and 2.0 events (EvMRev 04h).
struct SensorTable {
    std::uint8_t sensorType;
    bool evmRev15Only;
    RangeTable offsets;
};

constexpr auto kPhysicalSecurity = consecutive<7>(247);
constexpr auto kPlatformSecurity = consecutive<6>(254);
constexpr auto kProcessor = join(consecutive<10>(260), consecutive<3>(624, 0x0A));
constexpr auto kPowerSupply = join(consecutive<6>(270), consecutive<1>(627, 0x06));
constexpr auto kPowerUnit = consecutive<8>(276);
constexpr auto kMemory = join(consecutive<6>(284), consecutive<5>(628, 0x06));
constexpr auto kDriveSlot = consecutive<9>(633);
constexpr auto kFirmwareProgress = consecutive<3>(290);
constexpr auto kLoggingDisabled = join(consecutive<4>(334), consecutive<2>(642, 0x04));
constexpr auto kWatchdog1 = consecutive<8>(338);
constexpr auto kSystemEvent = consecutive<6>(346);
constexpr auto kCriticalInterrupt = join(consecutive<10>(366), consecutive<2>(644, 0x0A));
constexpr auto kButton = join(consecutive<3>(376), consecutive<2>(646, 0x03));
constexpr auto kChipSet = consecutive<2>(648);
constexpr auto kCable = consecutive<2>(650);
constexpr auto kBootInitiated = join(consecutive<5>(379), consecutive<2>(652, 0x05));
constexpr auto kBootError = consecutive<5>(384);
constexpr auto kOsBoot = consecutive<7>(389);
constexpr auto kOsStop = join(consecutive<2>(396), consecutive<4>(654, 0x02));
constexpr auto kSlot = join(consecutive<9>(398), consecutive<1>(658, 0x09));
// Offsets 00h-0Ch and 0Eh are named; 0Dh has no entry.
constexpr auto kAcpiState = join(consecutive<13>(407), range(420, 0x0E, 0x0E));
// Offsets 04h-07h share one string.
constexpr auto kWatchdog2 =
    join(consecutive<4>(421), range(425, 0x04, 0x07), range(426, 0x08, 0x08));
constexpr auto kPlatformAlert = consecutive<4>(427);
constexpr auto kEntityPresence = consecutive<3>(431);
constexpr auto kLan = consecutive<2>(434);
constexpr auto kSubsystemHealth = join(consecutive<4>(436), consecutive<2>(659, 0x04));
constexpr auto kBattery = consecutive<3>(440);
constexpr auto kSessionAudit = consecutive<2>(661);
constexpr auto kVersionChange = consecutive<8>(663);
constexpr auto kFruState = consecutive<8>(671);

// Searched in order; each sensor type appears in only one row, so the first match is the only one.
constexpr SensorTable kSensorSpecific[] = {
    {0x05, false, kPhysicalSecurity},
    {0x06, false, kPlatformSecurity},
    {0x07, false, kProcessor},
    {0x08, false, kPowerSupply},
    {0x09, false, kPowerUnit},
    {0x0C, false, kMemory},
    {0x0D, true, kDriveSlot},
    {0x0F, true, kFirmwareProgress},
    {0x10, false, kLoggingDisabled},
    {0x11, false, kWatchdog1},
    {0x12, false, kSystemEvent},
    {0x13, false, kCriticalInterrupt},
    {0x14, false, kButton},
    {0x19, true, kChipSet},
    {0x1B, true, kCable},
    {0x1D, false, kBootInitiated},
    {0x1E, false, kBootError},
    {0x1F, false, kOsBoot},
    {0x20, false, kOsStop},
    {0x21, false, kSlot},
    {0x22, false, kAcpiState},
    {0x23, false, kWatchdog2},
    {0x24, false, kPlatformAlert},
    {0x25, false, kEntityPresence},
    {0x27, false, kLan},
    {0x28, true, kSubsystemHealth},
    {0x29, true, kBattery},
    {0x2A, true, kSessionAudit},
    {0x2B, true, kVersionChange},
    {0x2C, true, kFruState},
};

// Offsets 0Eh and 0Fh share one string.
constexpr auto kFirmwareErrors = join(consecutive<14>(293), range(307, 0x0E, 0x0F));
// Codes 1Ah-FFh share one string, so every ED2 value has a name.
constexpr auto kFirmwareProgressCodes = join(consecutive<26>(308), range(329, 0x1A, 0xFF));
constexpr auto kBootEvents = consecutive<5>(358);
constexpr auto kBootTypes = consecutive<3>(363);
// Each key is a single bit, so a lookup succeeds only when exactly one of bits 5:0 is set.
constexpr auto kPefActions =
    join(range(352, 0x01, 0x01), range(353, 0x02, 0x02), range(354, 0x04, 0x04),
         range(355, 0x08, 0x08), range(356, 0x10, 0x10), range(357, 0x20, 0x20));

// BIOS POST error codes, naming UI strings 502 to 594 in this order.
constexpr std::uint16_t kPostCodeList[] = {
    0x0000, 0x0003, 0x0004, 0x0005, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000E, 0x000F, 0x0010,
    0x0012, 0x0014, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049,
    0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059,
    0x005B, 0x005D, 0x005E, 0x0120, 0x0146, 0x0150, 0x0160, 0x0161, 0x0180, 0x0181, 0x0192, 0x0193,
    0x0194, 0x0195, 0x0196, 0x0197, 0x5120, 0x5121, 0x5122, 0x8104, 0x8105, 0x8110, 0x8111, 0x8120,
    0x8121, 0x8130, 0x8131, 0x8140, 0x8141, 0x8150, 0x8151, 0x8160, 0x8161, 0x8170, 0x8171, 0x8180,
    0x8181, 0x8190, 0x8198, 0x8300, 0x8301, 0x8305, 0x84F1, 0x84F2, 0x84F3, 0x84F4, 0x84FF, 0x8500,
    0x8501, 0x8502, 0x8504, 0x8505, 0x8506, 0x8600, 0x8601, 0x8602, 0x8603,
};
constexpr std::uint16_t kFirstPostString = 502;
constexpr std::uint16_t kLastPostString = 594;
// Keeps the list and the string range in step: 93 codes for strings 502-594.
static_assert(std::size(kPostCodeList) == kLastPostString - kFirstPostString + 1);

// Each code becomes a one-key range with the string of its position: kPostCodeList[2], 0004h, gets
// string 504.
constexpr auto kPostCodes = [] {
    std::array<RangeEntry, std::size(kPostCodeList)> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = RangeEntry{static_cast<std::uint16_t>(kFirstPostString + i), kPostCodeList[i],
                              kPostCodeList[i]};
    return table;
}();

// Every sensor type has a name under both revisions.
constexpr bool coversAllSensorTypes(RangeTable table) {
    // A 16-bit key lets the loop pass FFh and stop; an 8-bit key would wrap to 0 and never end.
    for (std::uint16_t key = 0; key <= 0xFF; ++key)
        if (!rangeLookup(table, key))
            return false;
    return true;
}
static_assert(coversAllSensorTypes(kSensorTypes15) && coversAllSensorTypes(kSensorTypes10));
// Spot checks of entry positions: entry 29h of the revision-04h table is string 244 (219 + 25),
// and entry 27h of the other table is string 242.
static_assert(kSensorTypes15[0x29].string == 244 && kSensorTypes10[0x27].string == 242);
static_assert(kSensorTypes15[0x2C].string == 681);

// Linear search; std::nullopt when the event type has no row, which run reads as "not this kind of
// event".
std::optional<RangeTable> byType(std::span<const TypeTable> tables, std::uint8_t eventType) {
    const auto found = std::find_if(tables.begin(), tables.end(),
                                    [&](const TypeTable& t) { return t.eventType == eventType; });
    if (found == tables.end())
        return std::nullopt;
    return found->offsets;
}

} // namespace

// Only kEvmRev15 selects the newer names; every other revision gets the older table.
RangeTable sensorTypeNames(std::uint8_t evmRev) {
    return evmRev == kEvmRev15 ? RangeTable(kSensorTypes15) : RangeTable(kSensorTypes10);
}
RangeTable softwareIds() {
    return kSoftwareIds;
}
RangeTable slaveAddresses() {
    return kSlaveAddresses;
}
RangeTable thresholdOffsets() {
    return kThreshold;
}
std::optional<RangeTable> genericOffsets(std::uint8_t eventType) {
    return byType(kGeneric, eventType);
}
std::optional<RangeTable> twoStateNames(std::uint8_t eventType) {
    return byType(kTwoState, eventType);
}
// Severity names reuse the generic table of event type 07h, indexed by ED2's high nibble.
RangeTable severities() {
    return kGeneric07;
}

// Rows marked evmRev15Only are skipped for other revisions. Such a sensor type then has no table,
// and multiState leaves its events as unknown.
std::optional<RangeTable> sensorSpecificOffsets(std::uint8_t sensorType, std::uint8_t evmRev) {
    for (const SensorTable& row : kSensorSpecific)
        if (row.sensorType == sensorType && (!row.evmRev15Only || evmRev == kEvmRev15))
            return row.offsets;
    return std::nullopt;
}

RangeTable firmwareErrors() {
    return kFirmwareErrors;
}
RangeTable firmwareProgress() {
    return kFirmwareProgressCodes;
}
RangeTable bootEvents() {
    return kBootEvents;
}
RangeTable bootTypes() {
    return kBootTypes;
}
RangeTable pefActions() {
    return kPefActions;
}
RangeTable postCodes() {
    return kPostCodes;
}

} // namespace vantrel::event_tables
