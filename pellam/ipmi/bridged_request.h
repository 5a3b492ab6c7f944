#pragma once

// A request forwarded over the IPMB to another controller through the BMC:
// Send Message with the request's IPMB frame, then Get Message for the
// answer.

#include "ipmi/message.h"

#include <array>
#include <cstdint>

namespace pellam::ipmi {

// What a forwarded request brought back.
struct BridgedAnswer {
    static constexpr std::size_t kMaxData = 30;

    // 0, or kMessageSendFailed, kMessageReceiveFailed (also for a nonzero
    // forwarded completion code), kMessageParseFailed, kAlreadyReported (the
    // answer of another request); none of them reported.
    ErrorCode result = ErrorCode::kSuccess;
    // The forwarded answer's completion code.
    std::uint8_t completionCode = 0;
    // The forwarded answer's data after its completion code (as many bytes
    // as fit), 00h after them.
    std::array<std::uint8_t, kMaxData> data{};
    std::size_t length = 0;

    bool succeeded() const { return result == ErrorCode::kSuccess; }
};

// Forwards `request` (its NetFn/LUN byte carrying the responder's LUN) to
// the controller at `responderAddress`. Each step is tried once; the
// caller retries and reports.
BridgedAnswer sendBridgedRequest(CProto& proto, std::uint8_t responderAddress,
                                 const Request& request);

} // namespace pellam::ipmi
