#include "sim/machine/preset_parts.h"
#include "sim/machine/presets.h"
#include "sim/machine/sel_builder.h"

#include <algorithm>

namespace sim::preset {
namespace {

// Two boots of the board: nine days ago and at the last power-on. Events
// logged before the BMC's clock was set carry small start-up-relative time
// stamps (up to 20000000h).
constexpr std::uint32_t kEarlierBoot = kPowerOnTime - 9 * 86400 - 7200;
constexpr std::uint16_t kBmc = 0x0020;
constexpr std::uint16_t kBios = 0x0001;        // system software ID 00h
constexpr std::uint16_t kSmiHandler = 0x0033;  // system software ID 19h
constexpr std::uint16_t kBackplane = 0x00C0;   // IPMB slave address C0h, LUN 0
constexpr std::uint16_t kBmcChannel1 = 0x1020; // IPMB slave 20h, channel 1

struct Row {
    std::uint32_t timestamp;
    std::uint16_t generator;
    std::uint8_t sensorType, sensorNumber, eventType, ed1, ed2, ed3;
    std::uint8_t evmRev = 0x04;
};

// clang-format off
const Row kEvents[] = {
    // The log was cleared on the earlier boot.
    {kEarlierBoot - 600, kBmc, 0x10, 0x02, 0x6F, 0x02, 0xFF, 0xFF},            // log area cleared
    {0x00000008, kBmc, 0x1D, 0x05, 0x6F, 0x00, 0xFF, 0xFF},                    // boot: power up
    {0x00000009, kBmc, 0x08, 0x0D, 0x6F, 0x00, 0xFF, 0xFF},                    // PSU presence
    {0x0000000E, kBmc, 0x12, 0x03, 0x6F, 0x05, 0x00, 0xFF},                    // clock sync, first
    {kEarlierBoot, kBmc, 0x12, 0x03, 0x6F, 0x05, 0x80, 0xFF},                  // clock sync, second
    {kEarlierBoot + 21, kBios, 0x0F, 0x04, 0x6F, 0xC2, 0x03, 0xFF},            // progress: memory init
    {kEarlierBoot + 34, kBios, 0x0F, 0x04, 0x6F, 0xA0, 0x46, 0x01},            // POST error 0146h
    {kEarlierBoot + 35, kBios, 0x0F, 0x04, 0x6F, 0xA0, 0x60, 0x81},            // POST error 8160h
    {kEarlierBoot + 36, kBios, 0x0F, 0x04, 0x6F, 0xA0, 0x00, 0x9F},            // POST error 9F00h (unlisted)
    {kEarlierBoot + 40, kBios, 0x0F, 0x04, 0x6F, 0xC0, 0x01, 0xFF},            // firmware error: no memory
    {kEarlierBoot + 41, kBios, 0x0F, 0x04, 0x6F, 0x00, 0x46, 0x01, 0x03},      // IPMI 1.0 message
    {kEarlierBoot + 52, kBios, 0x07, 0x08, 0x6F, 0xA0, 0x01, 0x00},            // processor 1 disabled
    {kEarlierBoot + 3600, kBmc, 0x01, 0x32, 0x01, 0x57, 0x5B, 0x5A},           // Proc 1 Temp UNC high
    {kEarlierBoot + 3720, kBmc, 0x01, 0x32, 0x81, 0x57, 0x57, 0x5A},           // ... deasserted
    {kEarlierBoot + 4000, kBmc, 0x01, 0x33, 0x01, 0x59, 0x60, 0x5F},           // Proc 2 Temp UC high
    {kEarlierBoot + 4100, kBmc, 0x02, 0x43, 0x01, 0x52, 0xAA, 0xAB},           // +12V LC low
    {kEarlierBoot + 4101, kBmc, 0x02, 0x41, 0x01, 0x57, 0xC1, 0xC0},           // +3.3V UNC high
    {kEarlierBoot + 5000, kBmc, 0x04, 0x51, 0x01, 0x52, 0x0C, 0x0F},           // Fan 2 LC low
    {kEarlierBoot + 5060, kBmc, 0x04, 0x51, 0x81, 0x52, 0x4E, 0x0F},           // ... deasserted
    {kEarlierBoot + 6000, kSmiHandler, 0x0C, 0x0A, 0x6F, 0xA0, 0x02, 0xFF},    // correctable ECC, DIMM 3
    {kEarlierBoot + 6001, kSmiHandler, 0x0C, 0x0A, 0x6F, 0xA1, 0x40, 0x05},    // uncorrectable ECC, DIMM 1
    {kEarlierBoot + 6002, kSmiHandler, 0x0C, 0x0A, 0x6F, 0x00, 0xFF, 0xFF},    // correctable ECC, no data
    {kEarlierBoot + 6100, kSmiHandler, 0x13, 0x0B, 0x6F, 0xA4, 0x02, 0x18},    // PCI PERR 02:03.0
    {kEarlierBoot + 6101, kSmiHandler, 0x13, 0x0B, 0x6F, 0xA5, 0x00, 0xF8},    // PCI SERR 00:1F.0
    {kEarlierBoot + 6200, kBmc, 0x07, 0x08, 0x6F, 0x00, 0xFF, 0xFF},           // processor IERR
    {kEarlierBoot + 6201, kBmc, 0x07, 0x09, 0x6F, 0x01, 0xFF, 0xFF},           // thermal trip
    {kEarlierBoot + 6202, kBmc, 0x07, 0x08, 0x6F, 0x03, 0x12, 0x00},           // FRB3 with a code
    {kEarlierBoot + 6300, kBmc, 0x23, 0x01, 0x6F, 0xC1, 0x01, 0xFF},           // watchdog hard reset
    {kEarlierBoot + 6301, kBmc, 0x23, 0x01, 0x6F, 0x00, 0xFF, 0xFF},           // watchdog expired
    {kEarlierBoot + 7000, kBmc, 0x05, 0x0C, 0x6F, 0x00, 0xFF, 0xFF},           // chassis intrusion
    {kEarlierBoot + 7300, kBmc, 0x05, 0x0C, 0xEF, 0x00, 0xFF, 0xFF},           // ... deasserted
    {kEarlierBoot + 8000, kBmc, 0x08, 0x0D, 0x6F, 0x01, 0xFF, 0xFF},           // PSU failure
    {kEarlierBoot + 8001, kBmc, 0x08, 0x0D, 0x6F, 0x03, 0xFF, 0xFF},           // PSU AC lost
    {kEarlierBoot + 8002, kBmc, 0x12, 0x03, 0x6F, 0xC4, 0x02, 0xFF},           // PEF action: power off
    {kEarlierBoot + 8003, kBackplane, 0x0D, 0x60, 0x03, 0x01, 0xFF, 0xFF},     // drive slot, state asserted
    {kEarlierBoot + 8004, kBackplane, 0x0D, 0x61, 0x03, 0x21, 0x2F, 0x7E},     // severity and OEM code
    {kEarlierBoot + 8005, kBmcChannel1, 0x04, 0x58, 0x0B, 0x01, 0xFF, 0xFF},   // fan redundancy lost
    {kEarlierBoot + 8006, kBmc, 0x08, 0x0D, 0x07, 0x02, 0xFF, 0xFF},           // severity: critical
    {kEarlierBoot + 8007, kBmc, 0xC0, 0x70, 0x70, 0x11, 0x22, 0x33},           // OEM event type
    {kEarlierBoot + 8008, kBmc, 0x02, 0x44, 0x00, 0x00, 0xFF, 0xFF},           // unspecified type
    {kEarlierBoot + 8009, kBmc, 0x02, 0x44, 0x0D, 0x00, 0xFF, 0xFF},           // reserved type
    {0x20000000, kBmc, 0x1D, 0x05, 0x6F, 0x01, 0xFF, 0xFF},                    // hard reset, start-up time
    {0x20000001, kBmc, 0x1D, 0x05, 0x6F, 0x02, 0xFF, 0xFF},                    // warm reset, 1987
    {0xFFFFFFFF, kBmc, 0x12, 0x03, 0x6F, 0x01, 0xFF, 0xFF},                    // OEM boot, no time
    {0x00000005, kBmc, 0x1D, 0x05, 0x6F, 0x00, 0xFF, 0xFF},                    // power up (last boot)
    {kPowerOnTime, kBmc, 0x12, 0x03, 0x6F, 0x05, 0x80, 0xFF},                  // clock sync
    {kPowerOnTime + 30, kBios, 0x0F, 0x04, 0x6F, 0xA0, 0x02, 0x86},            // POST error 8602h
    {kPowerOnTime + 45, kBmc, 0x10, 0x02, 0x6F, 0x04, 0xFF, 0xFF},             // SEL almost full
};
// clang-format on

} // namespace

std::vector<Bytes> eventRecords(std::uint16_t firstId) {
    std::vector<Bytes> records;
    std::uint16_t id = firstId;
    for (const Row& row : kEvents) {
        SelEvent event{row.timestamp,
                       row.generator,
                       row.evmRev,
                       row.sensorType,
                       row.sensorNumber,
                       row.eventType,
                       {row.ed1, row.ed2, row.ed3}};
        records.push_back(selEventRecord(id++, event));
        if (id == firstId + 40) {
            // OEM records among the later system events.
            records.push_back(selOemStampedRecord(id++, 0xC0, kEarlierBoot + 8010, kManufacturerId,
                                                  {0x01, 0x02, 0x10, 0x00, 0xA5, 0x5A}));
            records.push_back(selOemRecord(
                id++, 0xE0,
                {0xDE, 0xAD, 0x01, 0x00, 0x00, 0x20, 0x07, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
        }
    }
    return records;
}

} // namespace sim::preset

namespace sim {

void fillSel(SelLog& sel, std::uint32_t count) {
    constexpr std::uint32_t kMostEntries = 0xFFFF;
    count = std::min(count, kMostEntries);
    const std::vector<Bytes> events = preset::eventRecords(0);
    sel.entries.clear();
    sel.entries.reserve(count);
    std::uint16_t id = sel.firstId;
    for (std::uint32_t i = 0; i < count; ++i, ++id) {
        if (id == 0xFFFF)
            ++id;
        Bytes entry = events[i % events.size()];
        entry[0] = static_cast<std::uint8_t>(id);
        entry[1] = static_cast<std::uint8_t>(id >> 8);
        sel.entries.push_back(std::move(entry));
    }
    sel.capacity = static_cast<std::uint16_t>(std::max<std::uint32_t>(sel.capacity, count));
}

} // namespace sim
