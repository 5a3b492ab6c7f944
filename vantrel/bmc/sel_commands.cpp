/*
 * Builds the four Storage requests the SEL viewer sends and parses their responses. Each builder
 * fills a BmcRequest through storageRequest with the data bytes in order. Each parser first
 * demands the exact data length of its command, then reads multi-byte fields LS byte first.
 */
#include "bmc/sel_commands.h"

#include <initializer_list>

namespace vantrel::sel_commands {
namespace {

// As bytes-to-read, FFh asks for the whole record rather than a byte count.
constexpr std::uint8_t kWholeRecord = 0xFF;

BmcRequest storageRequest(std::uint8_t command, std::initializer_list<std::uint8_t> data) {
    BmcRequest request;
    request.netFn = kNetFnStorage;
    request.command = command;
    for (const std::uint8_t byte : data)
        request.data[request.dataLength++] = byte;
    return request;
}

std::uint8_t lowByte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value);
}
std::uint8_t highByte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

// LS byte first.
std::uint16_t le16(const BmcResponse& r, std::size_t at) {
    // With data[at] = 34h and data[at + 1] = 12h, this gives 1234h.
    return static_cast<std::uint16_t>(r.data[at] | r.data[at + 1] << 8);
}
std::uint32_t le32(const BmcResponse& r, std::size_t at) {
    // The low 16 bits come from `at`, the high 16 bits from `at` + 2.
    return static_cast<std::uint32_t>(le16(r, at)) | static_cast<std::uint32_t>(le16(r, at + 2))
                                                         << 16;
}

} // namespace

BmcRequest getSelInfoRequest() {
    return storageRequest(kGetSelInfo, {});
}

BmcRequest reserveSelRequest() {
    return storageRequest(kReserveSel, {});
}

BmcRequest getSelEntryRequest(std::uint16_t recordId) {
    // Request data is: reservation ID 0000h, record ID LS byte first, offset 0, then FFh.
    return storageRequest(kGetSelEntry,
                          {0x00, 0x00, lowByte(recordId), highByte(recordId), 0x00, kWholeRecord});
}

BmcRequest clearSelRequest(std::uint16_t reservation, std::uint8_t action) {
    // The action byte follows "CLR": kEraseInitiate starts the erase, and kEraseGetStatus polls
    // it.
    return storageRequest(kClearSel,
                          {lowByte(reservation), highByte(reservation), 'C', 'L', 'R', action});
}

std::optional<SelInfo> parseSelInfo(const BmcResponse& response) {
    if (response.dataLength != kSelInfoLength)
        return std::nullopt;
    SelInfo info;
    info.version = response.data[0];
    // The layout is version at 0, entries at 1–2, free bytes at 3–4, addition time at 5–8, erase
    // time at 9–12 and support at 13, which is the 14 bytes checked above.
    info.entries = le16(response, 1);
    info.freeBytes = le16(response, 3);
    info.additionTime = le32(response, 5);
    info.eraseTime = le32(response, 9);
    info.operationSupport = response.data[13];
    return info;
}

std::optional<std::uint16_t> parseReservation(const BmcResponse& response) {
    if (response.dataLength != kReservationLength)
        return std::nullopt;
    return le16(response, 0);
}

std::optional<SelEntry> parseSelEntry(const BmcResponse& response) {
    if (response.dataLength != kSelEntryLength)
        return std::nullopt;
    SelEntry entry;
    // The next record ID takes bytes 0–1 and the 16 record bytes take 2–17, giving 18 in all.
    entry.nextId = le16(response, 0);
    for (std::size_t i = 0; i < entry.record.size(); ++i)
        entry.record[i] = response.data[2 + i];
    return entry;
}

std::optional<std::uint8_t> parseEraseStatus(const BmcResponse& response) {
    if (response.dataLength != kEraseStatusLength)
        return std::nullopt;
    return response.data[0];
}

} // namespace vantrel::sel_commands
