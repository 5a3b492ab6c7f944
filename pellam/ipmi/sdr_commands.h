#pragma once

// NetFn Storage: the SDR repository commands.

#include "ipmi/message.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pellam::ipmi {

inline constexpr std::uint8_t kReserveSdrRepository = 0x22;
inline constexpr std::uint8_t kGetSdr = 0x23;
inline constexpr std::uint8_t kAddSdr = 0x24;
inline constexpr std::uint8_t kPartialAddSdr = 0x25;
inline constexpr std::uint8_t kClearSdrRepository = 0x27;
inline constexpr std::uint8_t kEnterSdrUpdateMode = 0x2A;
inline constexpr std::uint8_t kExitSdrUpdateMode = 0x2B;

inline constexpr std::uint16_t kLastSdrRecordId = 0xFFFF;

// Reserve SDR Repository; the answer holds the reservation ID (LS byte first).
Request reserveSdrRepository();
std::optional<std::uint16_t> reservationId(const Response& response);

// Get SDR: `count` bytes of record `recordId` from `offset`.
struct GetSdr {
    std::uint16_t reservation = 0;
    std::uint16_t recordId = 0;
    std::uint8_t offset = 0;
    std::uint8_t count = 0;

    Request request() const;
};
// The answer: the next record's ID (LS byte first), then the bytes read.
struct GetSdrReply {
    static constexpr std::size_t kNextIdBytes = 2;
    std::uint16_t nextRecordId = 0;
    std::span<const std::uint8_t> bytes;
};
// The reply's bytes point into `response`, which must outlive it.
std::optional<GetSdrReply> getSdrReply(const Response& response);
std::optional<GetSdrReply> getSdrReply(const Response&& response) = delete;

// Partial Add SDR: one piece of a record; record ID 0000h starts a new one.
struct PartialAddSdr {
    static constexpr std::uint8_t kMorePieces = 0x00;
    static constexpr std::uint8_t kLastPiece = 0x01;

    std::uint16_t reservation = 0;
    std::uint16_t recordId = 0;
    std::uint8_t offset = 0;
    bool last = false;
    std::span<const std::uint8_t> piece;

    Request request() const;
};
// Add SDR: a whole record (header and body) in one request, for a BMC
// without Partial Add SDR.
struct AddSdr {
    std::span<const std::uint8_t> record;

    Request request() const;
};
// The answer to either add holds the ID the repository gave the record.
std::optional<std::uint16_t> addedRecordId(const Response& response);

// Clear SDR Repository: 'C' 'L' 'R' and the action; the answer holds the
// erase progress.
enum class ClearAction : std::uint8_t { EraseStatus = 0x00, InitiateErase = 0xAA };
inline constexpr std::uint8_t kEraseCompleted = 0x01;
Request clearSdrRepository(std::uint16_t reservation, ClearAction action);
// The erase progress from an answer of exactly the header and one byte.
std::optional<std::uint8_t> eraseProgress(const Response& response);

Request enterSdrUpdateMode();
Request exitSdrUpdateMode();

} // namespace pellam::ipmi
