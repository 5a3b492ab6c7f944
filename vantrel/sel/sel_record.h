/*
 * Defines the fixed 16-byte SEL record, classifies it by its record type byte and unpacks it into
 * one of three field views from fixed offsets. selRecordKind chooses the view. The unpack
 * functions read any 16 bytes without checking the type, so callers must check the kind first and
 * pick the matching view.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vantrel {

inline constexpr std::size_t kSelRecordSize = 16;
using SelRecordBytes = std::array<std::uint8_t, kSelRecordSize>;

inline constexpr std::uint8_t kSelTypeSystemEvent = 0x02;
inline constexpr std::uint8_t kSelFirstOemStamped = 0xC0;
inline constexpr std::uint8_t kSelLastOemStamped = 0xDF;
inline constexpr std::uint8_t kSelFirstOem = 0xE0;

enum class SelRecordKind { kSystemEvent, kOemStamped, kOem, kUnknown };

// 0x02 is a system event, 0xC0 to 0xDF OEM with a time stamp, 0xE0 to 0xFF OEM; every other value,
// 0x00 and 0x01 among them, is unknown.
inline SelRecordKind selRecordKind(std::uint8_t recordType) {
    if (recordType == kSelTypeSystemEvent)
        return SelRecordKind::kSystemEvent;
    if (recordType >= kSelFirstOemStamped && recordType <= kSelLastOemStamped)
        return SelRecordKind::kOemStamped;
    if (recordType >= kSelFirstOem)
        return SelRecordKind::kOem;
    return SelRecordKind::kUnknown;
}

// The three views of a 16-byte SEL record; multi-byte fields LS byte first.
struct SelEventRecord {
    std::uint16_t recordId = 0;
    std::uint8_t recordType = 0;
    std::uint32_t timeStamp = 0;
    std::uint16_t generatorId = 0;
    std::uint8_t evmRev = 0;
    std::uint8_t sensorType = 0;
    std::uint8_t sensorNumber = 0;
    std::uint8_t eventDirType = 0; // bit 7 set: deassertion; bits 6:0 event/reading type
    std::array<std::uint8_t, 3> eventData{};

    std::uint8_t eventType() const { return eventDirType & 0x7F; }
    bool deassertion() const { return (eventDirType & 0x80) != 0; }
    // The low nibble of event data 1: 0xA5 gives 5.
    std::uint8_t offset() const { return eventData[0] & 0x0F; }
    std::uint8_t ed1() const { return eventData[0]; }
    std::uint8_t ed2() const { return eventData[1]; }
    std::uint8_t ed3() const { return eventData[2]; }
    // The low byte of generatorId, which comes from record byte 7.
    std::uint8_t generatorLow() const { return static_cast<std::uint8_t>(generatorId); }
    std::uint8_t generatorHigh() const { return static_cast<std::uint8_t>(generatorId >> 8); }
};

struct SelOemStampedRecord {
    std::uint16_t recordId = 0;
    std::uint8_t recordType = 0;
    std::uint32_t timeStamp = 0;
    // Filled from bytes 7 to 9, so the top byte is always 0.
    std::uint32_t manufacturerId = 0; // 24 bits
    std::array<std::uint8_t, 6> oemData{};
};

struct SelOemRecord {
    std::uint16_t recordId = 0;
    std::uint8_t recordType = 0;
    std::array<std::uint8_t, 13> oemData{};
};

namespace detail {
inline std::uint16_t le16(std::span<const std::uint8_t, kSelRecordSize> b, std::size_t at) {
    // b[at] is the low byte and b[at + 1] the high byte: 0x34, 0x12 gives 0x1234. at must leave
    // room for the bytes read inside the 16.
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
inline std::uint32_t le32(std::span<const std::uint8_t, kSelRecordSize> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}
} // namespace detail

// Bytes 0-1 ID, 2 type, 3-6 time stamp, 7-8 generator, 9 revision, 10 sensor type, 11 sensor
// number, 12 direction and type, 13-15 event data.
inline SelEventRecord selEventRecord(const SelRecordBytes& b) {
    SelEventRecord r;
    r.recordId = detail::le16(b, 0);
    r.recordType = b[2];
    r.timeStamp = detail::le32(b, 3);
    r.generatorId = detail::le16(b, 7);
    r.evmRev = b[9];
    r.sensorType = b[10];
    r.sensorNumber = b[11];
    r.eventDirType = b[12];
    r.eventData = {b[13], b[14], b[15]};
    return r;
}

// The ID, type and time stamp sit at the same offsets as in a system event; bytes 10 to 15 are the
// OEM data.
inline SelOemStampedRecord selOemStampedRecord(const SelRecordBytes& b) {
    SelOemStampedRecord r;
    r.recordId = detail::le16(b, 0);
    r.recordType = b[2];
    r.timeStamp = detail::le32(b, 3);
    r.manufacturerId = static_cast<std::uint32_t>(b[7]) | static_cast<std::uint32_t>(b[8]) << 8 |
                       static_cast<std::uint32_t>(b[9]) << 16;
    for (std::size_t i = 0; i < r.oemData.size(); ++i)
        r.oemData[i] = b[10 + i];
    return r;
}

// This view has no time stamp: bytes 3 to 15, all 13 of them, are OEM data.
inline SelOemRecord selOemRecord(const SelRecordBytes& b) {
    SelOemRecord r;
    r.recordId = detail::le16(b, 0);
    r.recordType = b[2];
    for (std::size_t i = 0; i < r.oemData.size(); ++i)
        r.oemData[i] = b[3 + i];
    return r;
}

} // namespace vantrel
