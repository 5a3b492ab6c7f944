/*
 * Packs SEL entries into zero-filled 16-byte records. Bytes 0-1 hold the record ID and byte 2 the
 * type, followed by either a system event, a time-stamped OEM layout or a plain OEM layout. put16
 * and put32 write LS byte first at the given offset.
 */
#include "sim/machine/sel_builder.h"

namespace sim {
namespace {

// Keeps the low 16 bits of `value`; the byte at offset at + 1 must lie inside the buffer.
void put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value);
    put16(bytes, at + 2, value >> 16);
}

} // namespace

Bytes selEventRecord(std::uint16_t id, const SelEvent& e) {
    Bytes r(16, 0);
    put16(r, 0, id);
    r[2] = kSelSystemEvent;
    put32(r, 3, e.timestamp);
    put16(r, 7, e.generator);
    r[9] = e.evmRev;
    r[10] = e.sensorType;
    r[11] = e.sensorNumber;
    r[12] = e.eventType;
    r[13] = e.data[0];
    r[14] = e.data[1];
    r[15] = e.data[2];
    return r;
}

Bytes selOemStampedRecord(std::uint16_t id, std::uint8_t type, std::uint32_t timestamp,
                          std::uint32_t manufacturer, const std::array<std::uint8_t, 6>& data) {
    Bytes r(16, 0);
    put16(r, 0, id);
    r[2] = type;
    put32(r, 3, timestamp);
    // The 3-byte manufacturer ID goes LS byte first into bytes 7-9, so 000157h becomes 57h 01h
    // 00h, and any bits above 23 are dropped.
    put16(r, 7, manufacturer);
    r[9] = static_cast<std::uint8_t>(manufacturer >> 16);
    for (std::size_t i = 0; i < data.size(); ++i) {
        r[10 + i] = data[i];
    }
    return r;
}

Bytes selOemRecord(std::uint16_t id, std::uint8_t type, const std::array<std::uint8_t, 13>& data) {
    Bytes r(16, 0);
    put16(r, 0, id);
    r[2] = type;
    for (std::size_t i = 0; i < data.size(); ++i) {
        r[3 + i] = data[i];
    }
    return r;
}

} // namespace sim
