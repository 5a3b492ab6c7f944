/*
 * Builds IPMB request frames and checks forwarded IPMB response frames, both closed by the same
 * two's-complement checksum. A request is its header checksum over responder and NetFn/LUN, then a
 * second checksum from the requester on. A response check reads header fields at fixed offsets
 * from the NetFn/LUN byte, then rejects it in a fixed order of checks.
 */
#include "bmc/ipmb_frame.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace pellam {
namespace {

// Response NetFn/LUN bytes accepted from a satellite: Sensor/Event, App and
// Storage responses, addressed to our LUN 2.
constexpr std::array<std::uint8_t, 3> kAcceptedNetFns = {0x16, 0x1E, 0x2E};
constexpr std::size_t kShortestFrame = 5;

// Offsets from the first byte of the IPMB response (its NetFn/LUN).
constexpr std::size_t kHeaderChecksumAt = 1;
constexpr std::size_t kResponderAt = 2;
constexpr std::size_t kSequenceAt = 3;
constexpr std::size_t kCommandAt = 4;
constexpr std::size_t kCompletionAt = 5;
constexpr std::size_t kDataAt = 6;

} // namespace

// Example: bytes 20h and 18h sum to 38h, giving C8h. A sum whose low byte is 0 gives 100h, which
// the cast turns into 00h.
std::uint8_t ipmbChecksum(std::span<const std::uint8_t> bytes) {
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0U);
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

std::vector<std::uint8_t> ipmbRequestFrame(std::uint8_t responder, std::uint8_t netFnLun,
                                           std::uint8_t sequence, std::uint8_t command,
                                           std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame = {responder, netFnLun};
    frame.push_back(ipmbChecksum(frame));
    frame.push_back(kRequesterAddress);
    // The sequence fills the upper six bits and LUN 2 the lower two; bits above 63 drop out in the
    // cast.
    frame.push_back(static_cast<std::uint8_t>(sequence << 2 | kRequesterLun));
    frame.push_back(command);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(ipmbChecksum(std::span(frame).subspan(3)));
    return frame;
}

MsgInfo checkForwardedFrame(std::span<const std::uint8_t> frame, std::size_t start,
                            std::size_t last, std::uint8_t responderAddress, std::uint8_t command,
                            std::span<std::uint8_t> data, std::size_t& dataLength) {
    MsgInfo info;
    dataLength = 0;
    const std::size_t first = start + 1; // the NetFn/LUN byte
    // With start 0 the NetFn/LUN byte is at index 1, so last must be at least 7 for the completion
    // code to precede the checksum. last must also be below frame.size() for frame[last] to be
    // readable.
    if (last <= kShortestFrame || last >= frame.size() || last < first + kDataAt)
        return info;
    const auto at = [&](std::size_t offset) { return frame[first + offset]; };
    info.netFnLun = at(0);
    info.headerChecksum = at(kHeaderChecksumAt);
    info.responderAddress = at(kResponderAt);
    info.command = at(kCommandAt);
    info.sequenceAndCommand = static_cast<std::uint16_t>(at(kSequenceAt) | at(kCommandAt) << 8);
    info.dataChecksum = frame[last];
    if (std::find(kAcceptedNetFns.begin(), kAcceptedNetFns.end(), info.netFnLun) ==
        kAcceptedNetFns.end()) {
        info.status = MsgStatus::BadNetFn;
        return info;
    }
    // The header checksum covers our requester address and the NetFn/LUN byte.
    const std::array<std::uint8_t, 2> header = {kRequesterAddress, info.netFnLun};
    if (ipmbChecksum(header) != info.headerChecksum || info.responderAddress != responderAddress ||
        info.command != command || at(kCompletionAt) != 0) {
        info.status = MsgStatus::Mismatch;
        return info;
    }
    const std::size_t dataFirst = first + kDataAt;
    // The copy stops at the size of data, but the checksum below still covers every received data
    // byte. Data is copied even when that checksum then fails.
    dataLength = std::min(last - dataFirst, data.size());
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(dataFirst), dataLength, data.begin());
    // Covers responder address through the last data byte, up to but not including the checksum at
    // last.
    const auto covered = frame.subspan(first + kResponderAt, last - (first + kResponderAt));
    info.status =
        ipmbChecksum(covered) == info.dataChecksum ? MsgStatus::Good : MsgStatus::DataChecksum;
    return info;
}

} // namespace pellam
