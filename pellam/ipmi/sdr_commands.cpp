/*
 * Packs the SDR repository requests field by field in wire order and parses their answers, each
 * parser checking the length before it reads; reservationId yields the value that GetSdr,
 * PartialAddSdr and clearSdrRepository take as their reservation.
 */
#include "ipmi/sdr_commands.h"

namespace pellam::ipmi {

Request reserveSdrRepository() {
    return {kNetFnStorage, kReserveSdrRepository, {}};
}

// Two data bytes are required; the ID is read LS byte first.
std::optional<std::uint16_t> reservationId(const Response& response) {
    if (!response.holds(2))
        return std::nullopt;
    return response.reader().u16();
}

Request GetSdr::request() const {
    return {kNetFnStorage, kGetSdr,
            ByteWriter().u16(reservation).u16(recordId).u8(offset).u8(count).take()};
}

std::optional<GetSdrReply> getSdrReply(const Response& response) {
    // Only the two next-ID bytes are required, so the record bytes may be empty; they stay a view
    // into `response`.
    if (!response.holds(GetSdrReply::kNextIdBytes))
        return std::nullopt;
    ByteReader reader = response.reader();
    GetSdrReply reply;
    reply.nextRecordId = reader.u16();
    reply.bytes = reader.rest();
    return reply;
}

Request PartialAddSdr::request() const {
    // The flag byte after the offset marks whether this is the final piece.
    return {kNetFnStorage, kPartialAddSdr,
            ByteWriter()
                .u16(reservation)
                .u16(recordId)
                .u8(offset)
                .u8(last ? kLastPiece : kMorePieces)
                .bytes(piece)
                .take()};
}

Request AddSdr::request() const {
    return {kNetFnStorage, kAddSdr, ByteWriter().bytes(record).take()};
}

std::optional<std::uint16_t> addedRecordId(const Response& response) {
    if (!response.holds(2))
        return std::nullopt;
    return response.reader().u16();
}

Request clearSdrRepository(std::uint16_t reservation, ClearAction action) {
    // The reservation goes first, then the three fixed bytes, then the action byte.
    return {kNetFnStorage, kClearSdrRepository,
            ByteWriter()
                .u16(reservation)
                .u8('C')
                .u8('L')
                .u8('R')
                .u8(static_cast<std::uint8_t>(action))
                .take()};
}

// Any length other than the header plus one byte, shorter or longer, yields nothing.
std::optional<std::uint8_t> eraseProgress(const Response& response) {
    if (!response.sent() || response.length != Response::kHeader + 1)
        return std::nullopt;
    return response.reader().u8();
}

Request enterSdrUpdateMode() {
    return {kNetFnStorage, kEnterSdrUpdateMode, {}};
}

Request exitSdrUpdateMode() {
    return {kNetFnStorage, kExitSdrUpdateMode, {}};
}

} // namespace pellam::ipmi
