#include "bmc/cproto.h"
#include "bmc/ipmb_frame.h"

#include <algorithm>
#include <vector>

namespace pellam {
namespace {

constexpr std::uint8_t kNetFnApp = 0x18;
// Send Message / Get Message, by messaging generation.
constexpr std::uint8_t kSendMessage10 = 0x34;
constexpr std::uint8_t kSendMessage = 0x50;
constexpr std::uint8_t kGetMessage10 = 0x33;
constexpr std::uint8_t kGetMessage = 0x37;
constexpr std::uint8_t kPrimaryChannel = 0x00;

constexpr std::uint8_t kRequesterLun = 2;
constexpr std::uint8_t kLastSequence = 63;
constexpr std::uint8_t kSequenceAfterWrap = 2;

constexpr std::uint32_t kBeforeSendMs = 10;
constexpr std::uint32_t kMessageWaitMs = 5000;
// Queued answers of other requests dropped before a request gives up.
constexpr int kMaxStaleAnswers = 4;

constexpr std::size_t kCompletionCode = 2;
constexpr std::size_t kResponseData = 3;
// Frame offsets of the sequence byte and the forwarded completion code,
// counted without the channel byte.
constexpr std::size_t kSequenceAt = 4;
constexpr std::size_t kForwardedCodeAt = 6;

std::uint8_t nextSequence(std::uint8_t last) {
    const auto next = static_cast<std::uint8_t>(last + 1);
    return next > kLastSequence ? kSequenceAfterWrap : next;
}

// The IPMB request frame: responder, NetFn/LUN, checksum, requester,
// sequence/LUN, command, data, checksum from the requester on.
std::vector<std::uint8_t> requestFrame(std::uint8_t responder, std::uint8_t netFnLun,
                                       std::uint8_t sequence, std::uint8_t command,
                                       std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame = {responder, netFnLun};
    frame.push_back(ipmbChecksum(frame));
    frame.push_back(kRequesterAddress);
    frame.push_back(static_cast<std::uint8_t>(sequence << 2 | kRequesterLun));
    frame.push_back(command);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(ipmbChecksum(std::span(frame).subspan(3)));
    return frame;
}

} // namespace

ErrorCode CProto::sendBridgedRequest(std::uint8_t responderAddress, std::uint8_t netFnLun,
                                     std::uint8_t command, std::span<const std::uint8_t> data) {
    const bool ipmi10 = run().bmc.ipmi10Messaging;
    const std::uint8_t sequence = nextSequence(state_.bridgeSequence);
    state_.bridgeSequence = sequence;
    std::vector<std::uint8_t> request = {kNetFnApp, ipmi10 ? kSendMessage10 : kSendMessage,
                                         kPrimaryChannel};
    const auto frame = requestFrame(responderAddress, netFnLun, sequence, command, data);
    request.insert(request.end(), frame.begin(), frame.end());

    ErrorCode result = ErrorCode::kSuccess;
    std::array<std::uint8_t, kMessageBufferSize> response{};
    std::uint16_t length = 0;
    timing_.delay(kBeforeSendMs);
    if (kcsExchange(request, response, length) != 0 || response[kCompletionCode] != 0) {
        result = ErrorCode::kMessageSendFailed;
    } else {
        const std::array<std::uint8_t, 2> getMessage = {kNetFnApp,
                                                        ipmi10 ? kGetMessage10 : kGetMessage};
        // An answer of an earlier request (one whose Get Message was lost)
        // may still wait in the queue before this one: it is collected and
        // dropped, so that one lost answer does not put every later request
        // one answer behind.
        for (int stale = 0;; ++stale) {
            const std::uint64_t deadline = timing_.deadline(kMessageWaitMs);
            while ((kcsStatus() & kcs::kSmsAtn) == 0 && !timing_.passed(deadline)) {
            }
            if (kcsExchange(getMessage, response, length) != 0) {
                result = ErrorCode::kMessageReceiveFailed;
                break;
            }
            result = forwardedResult(response, length, responderAddress, command, sequence);
            const bool otherAnswer = result == ErrorCode::kAlreadyReported &&
                                     length > kCompletionCode && response[kCompletionCode] == 0;
            if (!otherAnswer || stale == kMaxStaleAnswers)
                break;
        }
    }
    if (!state_.quiet() && state_.errorLatch != 0)
        result = run().report(ErrorCode::kBmcResponseFailed);
    return result;
}

ErrorCode CProto::forwardedResult(std::span<const std::uint8_t> response, std::size_t length,
                                  std::uint8_t responderAddress, std::uint8_t command,
                                  std::uint8_t sequence) {
    // The received frame: our requester address, then the Get Message data
    // (with the channel number first under IPMI 1.0 messaging).
    std::array<std::uint8_t, kMessageBufferSize + 1> frame{};
    frame[0] = kRequesterAddress;
    const std::size_t last = length > kResponseData ? length - kResponseData : 0;
    std::copy_n(response.begin() + kResponseData, last, frame.begin() + 1);
    const std::size_t start = run().bmc.ipmi10Messaging ? 1 : 0;

    state_.bridgedCompletionCode = frame[start + kForwardedCodeAt];
    // Another request's answer, whatever it holds, is not this one's.
    if (frame[start + kSequenceAt] >> 2 != sequence)
        return ErrorCode::kAlreadyReported;
    if (state_.bridgedCompletionCode != 0)
        return ErrorCode::kMessageReceiveFailed;
    std::size_t dataLength = 0;
    const MsgInfo info = checkForwardedFrame(frame, start, last, responderAddress, command,
                                             state_.bridgedResponse, dataLength);
    return info.status == MsgStatus::Good ? ErrorCode::kSuccess : ErrorCode::kMessageParseFailed;
}

} // namespace pellam
