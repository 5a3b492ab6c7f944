#pragma once

#include "core/ipmi_numbers.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pellam {

// Our own slave address on the IPMB, as requester of forwarded requests.
inline constexpr std::uint8_t kRequesterAddress = ipmi::kBmcAddress;
// The LUN our forwarded requests come from.
inline constexpr std::uint8_t kRequesterLun = 2;

// Result of checking a forwarded response frame.
enum class MsgStatus : std::uint8_t {
    Good = 0,
    Mismatch = 1,     // header checksum, responder, command or completion code
    BadNetFn = 2,     // not a Sensor/Event, App or Storage response to LUN 2
    DataChecksum = 4, // the last byte does not close the data checksum
    TooShort = 5,
};

// The validated header of a forwarded response, in frame order.
struct MsgInfo {
    MsgStatus status = MsgStatus::TooShort;
    std::uint8_t responderAddress = 0;
    std::uint8_t netFnLun = 0;
    std::uint16_t sequenceAndCommand = 0; // sequence/LUN byte low, command high
    std::uint8_t command = 0;
    std::uint8_t headerChecksum = 0;
    std::uint8_t requesterAddress = kRequesterAddress;
    std::uint8_t dataChecksum = 0;
};

// Two's complement of the byte sum: covered bytes plus checksum sum to 0.
std::uint8_t ipmbChecksum(std::span<const std::uint8_t> bytes);

// An IPMB request frame: responder, NetFn/LUN, checksum, requester,
// sequence/LUN, command, data, checksum from the requester on.
std::vector<std::uint8_t> ipmbRequestFrame(std::uint8_t responder, std::uint8_t netFnLun,
                                           std::uint8_t sequence, std::uint8_t command,
                                           std::span<const std::uint8_t> data);

// Checks a received frame: `frame[0]` is the requester address, the IPMB
// response (NetFn/LUN, header checksum, responder, sequence, command,
// completion code, data, data checksum) begins at frame[start + 1], and `last`
// is the index of the data checksum. The data bytes go to `data` (as many as
// fit); `dataLength` receives their count.
MsgInfo checkForwardedFrame(std::span<const std::uint8_t> frame, std::size_t start,
                            std::size_t last, std::uint8_t responderAddress, std::uint8_t command,
                            std::span<std::uint8_t> data, std::size_t& dataLength);

} // namespace pellam
