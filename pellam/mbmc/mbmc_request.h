#pragma once

// One request of the special-access services and its answer, shared by the
// mBMC memory and firmware-transfer code.

#include "bmc/cproto.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pellam {

struct SpecialReply {
    ErrorCode result = ErrorCode::kSuccess; // what sendRequest returned
    bool answered = false;                  // a response with a completion code came back
    std::uint8_t completionCode = 0;
    std::vector<std::uint8_t> data; // the response bytes after the completion code
};

inline SpecialReply specialRequest(RunContext& run, std::span<const std::uint8_t> request) {
    constexpr std::size_t kCompletionCode = 2;
    CProto proto(run);
    std::array<std::uint8_t, kMessageBufferSize> buffer{};
    std::uint16_t length = 0;
    SpecialReply reply;
    reply.result = proto.sendRequest(request, buffer, length);
    if (length > kCompletionCode) {
        reply.answered = true;
        reply.completionCode = buffer[kCompletionCode];
        reply.data.assign(buffer.begin() + kCompletionCode + 1, buffer.begin() + length);
    }
    return reply;
}

// True for a request that came back with completion code 0.
inline bool succeeded(const SpecialReply& reply) {
    return reply.result == ErrorCode::kSuccess && reply.answered && reply.completionCode == 0;
}

} // namespace pellam
