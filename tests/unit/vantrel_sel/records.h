/*
 * Builds SEL event records for tests. Ev holds the fields a case varies, each with a default, so a
 * case sets only what it tests. bytes() lays the fields out as the sixteen bytes of a type 02h
 * record, with multi-byte fields low byte first. event() passes those bytes to selEventRecord to
 * get the parsed form.
 */
#pragma once

#include "sel/sel_record.h"

#include <cstdint>

namespace vantrel::test {

// A system event record (type 02h) with the fields a case cares about.
struct Ev {
    std::uint8_t sensorType = 0x01;
    std::uint8_t dirType = 0x6F; // bit 7: deassertion
    std::uint8_t ed1 = 0x00;
    std::uint8_t ed2 = 0xFF;
    std::uint8_t ed3 = 0xFF;
    std::uint8_t evmRev = 0x04;
    std::uint16_t generator = 0x0020;
    std::uint8_t sensorNumber = 0x10;
    std::uint32_t time = 0x47000000;
    std::uint16_t id = 0x0001;
};

// Field order: record ID, type, time stamp, generator ID, evmRev, sensor type, sensor number,
// dirType, then ed1 to ed3. For example, id 0x0001 becomes 01 00.
inline SelRecordBytes bytes(const Ev& e) {
    return SelRecordBytes{static_cast<std::uint8_t>(e.id),
                          static_cast<std::uint8_t>(e.id >> 8),
                          0x02,
                          static_cast<std::uint8_t>(e.time),
                          static_cast<std::uint8_t>(e.time >> 8),
                          static_cast<std::uint8_t>(e.time >> 16),
                          static_cast<std::uint8_t>(e.time >> 24),
                          static_cast<std::uint8_t>(e.generator),
                          static_cast<std::uint8_t>(e.generator >> 8),
                          e.evmRev,
                          e.sensorType,
                          e.sensorNumber,
                          e.dirType,
                          e.ed1,
                          e.ed2,
                          e.ed3};
}

inline SelEventRecord event(const Ev& e) {
    return selEventRecord(bytes(e));
}

} // namespace vantrel::test
