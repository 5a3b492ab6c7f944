#pragma once

#include "bmc/bmc_message.h"

#include <array>
#include <cstdint>
#include <optional>

// The four SEL requests of the viewer (NetFn Storage, LUN 0, to the BMC):
// request builders and response parsers. A parser accepts only a response
// of exactly the length the command defines; a rejected command (completion
// code only) does not parse.
namespace vantrel::sel_commands {

inline constexpr std::uint8_t kNetFnStorage = 0x0A;
inline constexpr std::uint8_t kGetSelInfo = 0x40;
inline constexpr std::uint8_t kReserveSel = 0x42;
inline constexpr std::uint8_t kGetSelEntry = 0x43;
inline constexpr std::uint8_t kClearSel = 0x47;

inline constexpr std::uint16_t kFirstRecord = 0x0000;
inline constexpr std::uint16_t kLastRecord = 0xFFFF;
inline constexpr std::uint8_t kEraseInitiate = 0xAA;
inline constexpr std::uint8_t kEraseGetStatus = 0x00;
inline constexpr std::uint8_t kEraseCompleted = 0x01;

inline constexpr std::uint32_t kSelInfoLength = 14;
inline constexpr std::uint32_t kReservationLength = 2;
inline constexpr std::uint32_t kSelEntryLength = 18;
inline constexpr std::uint32_t kEraseStatusLength = 1;

struct SelInfo {
    std::uint8_t version = 0; // 51h: version 1.5 (low nibble major, high nibble minor)
    std::uint16_t entries = 0;
    std::uint16_t freeBytes = 0;
    std::uint32_t additionTime = 0;
    std::uint32_t eraseTime = 0;
    std::uint8_t operationSupport = 0;
};

struct SelEntry {
    std::uint16_t nextId = 0;
    std::array<std::uint8_t, 16> record{};

    std::uint16_t recordId() const {
        return static_cast<std::uint16_t>(record[0] | record[1] << 8);
    }
};

BmcRequest getSelInfoRequest();
BmcRequest reserveSelRequest();
// Whole record (bytes to read FFh) from offset 0, reservation ID 0000h.
BmcRequest getSelEntryRequest(std::uint16_t recordId);
// Reservation ID, "CLR", action.
BmcRequest clearSelRequest(std::uint16_t reservation, std::uint8_t action);

std::optional<SelInfo> parseSelInfo(const BmcResponse& response);
std::optional<std::uint16_t> parseReservation(const BmcResponse& response);
std::optional<SelEntry> parseSelEntry(const BmcResponse& response);
std::optional<std::uint8_t> parseEraseStatus(const BmcResponse& response);

} // namespace vantrel::sel_commands
