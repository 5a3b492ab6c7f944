#include "ipmi/bridged_request.h"

#include "bmc/ipmb_frame.h"
#include "ipmi/app_commands.h"

#include <algorithm>
#include <vector>

namespace pellam::ipmi {
namespace {

constexpr std::uint8_t kPrimaryChannel = 0x00;

constexpr std::uint8_t kLastSequence = 63;
constexpr std::uint8_t kSequenceAfterWrap = 2;

constexpr std::uint32_t kBeforeSendMs = 10;
constexpr std::uint32_t kMessageWaitMs = 5000;
// Queued answers of other requests dropped before a request gives up.
constexpr int kMaxStaleAnswers = 4;

// Frame offsets of the sequence byte and the forwarded completion code,
// counted without the channel byte.
constexpr std::size_t kSequenceAt = 4;
constexpr std::size_t kForwardedCodeAt = 6;

std::uint8_t nextSequence(std::uint8_t last) {
    const auto next = static_cast<std::uint8_t>(last + 1);
    return next > kLastSequence ? kSequenceAfterWrap : next;
}

// Checks a Get Message answer against the request sent into `answer`.
void takeForwarded(const Response& got, bool ipmi10, std::uint8_t responderAddress,
                   std::uint8_t command, std::uint8_t sequence, BridgedAnswer& answer) {
    // The received frame: our requester address, then the Get Message data
    // (with the channel number first under IPMI 1.0 messaging).
    std::array<std::uint8_t, kMessageBufferSize + 1> frame{};
    frame[0] = kRequesterAddress;
    const std::size_t last = got.length > Response::kHeader ? got.length - Response::kHeader : 0;
    std::copy_n(got.bytes.begin() + Response::kHeader, last, frame.begin() + 1);
    const std::size_t start = ipmi10 ? 1 : 0;

    answer.completionCode = frame[start + kForwardedCodeAt];
    // Another request's answer, whatever it holds, is not this one's.
    if (frame[start + kSequenceAt] >> 2 != sequence) {
        answer.result = ErrorCode::kAlreadyReported;
        return;
    }
    if (answer.completionCode != 0) {
        answer.result = ErrorCode::kMessageReceiveFailed;
        return;
    }
    const MsgInfo info = checkForwardedFrame(frame, start, last, responderAddress, command,
                                             answer.data, answer.length);
    answer.result =
        info.status == MsgStatus::Good ? ErrorCode::kSuccess : ErrorCode::kMessageParseFailed;
}

// One raw exchange (the transport's reports stay out of it).
Response rawExchange(CProto& proto, const Request& request) {
    Response response;
    const ExchangeStatus status =
        proto.kcsExchange(request.bytes(), response.bytes, response.length);
    response.result = status == 0 ? ErrorCode::kSuccess : ErrorCode::kAlreadyReported;
    return response;
}

} // namespace

BridgedAnswer sendBridgedRequest(CProto& proto, std::uint8_t responderAddress,
                                 const Request& request) {
    const bool ipmi10 = proto.run().bmc.ipmi10Messaging;
    TransportState& state = proto.state();
    const std::uint8_t sequence = nextSequence(state.bridgeSequence);
    state.bridgeSequence = sequence;
    const std::vector<std::uint8_t> frame = ipmbRequestFrame(
        responderAddress, request.netFnLun, sequence, request.command, request.data);

    BridgedAnswer answer;
    proto.timing().delay(kBeforeSendMs);
    const Response sent = rawExchange(proto, SendMessage{ipmi10, kPrimaryChannel, frame}.request());
    if (!sent.sent() || sent.bytes[2] != 0) {
        answer.result = ErrorCode::kMessageSendFailed;
        return answer;
    }
    // An answer of an earlier request (one whose Get Message was lost) may
    // still wait in the queue before this one: it is collected and dropped,
    // so that one lost answer does not put every later request one answer
    // behind.
    for (int stale = 0;; ++stale) {
        const std::uint64_t deadline = proto.timing().deadline(kMessageWaitMs);
        while ((proto.kcsStatus() & kcs::kSmsAtn) == 0 && !proto.timing().passed(deadline)) {
        }
        const Response got = rawExchange(proto, getMessage(ipmi10));
        if (!got.sent()) {
            answer.result = ErrorCode::kMessageReceiveFailed;
            break;
        }
        answer = BridgedAnswer{};
        takeForwarded(got, ipmi10, responderAddress, request.command, sequence, answer);
        const bool otherAnswer =
            answer.result == ErrorCode::kAlreadyReported && got.length > 2 && got.bytes[2] == 0;
        if (!otherAnswer || stale == kMaxStaleAnswers)
            break;
    }
    return answer;
}

} // namespace pellam::ipmi
