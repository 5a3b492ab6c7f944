#pragma once

// One IPMI request as the transport takes it and the answer as it comes
// back, with the one exchange call the command families use.

#include "bmc/cproto.h"
#include "core/ipmi_numbers.h"
#include "ipmi/byte_io.h"
#include "ipmi/completion_code.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pellam::ipmi {

struct Request {
    std::uint8_t netFnLun = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;

    // NetFn/LUN, command, data: the bytes the transport sends.
    std::vector<std::uint8_t> bytes() const;
};

// The answer: NetFn/LUN, command, completion code, then the data. The
// transport's result says whether it came back (over KCS a nonzero
// completion code is a failure the transport reported, or not, by the run's
// reporting state; over the SMBus it is left to the caller).
struct Response {
    static constexpr std::size_t kHeader = 3; // NetFn/LUN, command, completion code

    ErrorCode result = ErrorCode::kSuccess;
    std::uint16_t length = 0;
    std::array<std::uint8_t, kMessageBufferSize> bytes{};

    bool sent() const { return result == ErrorCode::kSuccess; }
    // The completion code came back.
    bool answered() const { return length >= kHeader; }
    CompletionCode completionCode() const { return static_cast<CompletionCode>(bytes[2]); }
    // The one length check: sent, and at least `dataBytes` after the header.
    bool holds(std::size_t dataBytes) const { return sent() && length >= kHeader + dataBytes; }
    // The whole answer came back: the exchange either succeeded or failed
    // only on a nonzero completion code.
    bool completed() const {
        return answered() && (sent() || completionCode() != CompletionCode::Success);
    }
    // Sent, answered and completion code 0.
    bool succeeded() const {
        return sent() && answered() && completionCode() == CompletionCode::Success;
    }
    std::span<const std::uint8_t> data() const {
        return std::span<const std::uint8_t>(bytes).subspan(
            kHeader, length > kHeader ? length - kHeader : 0);
    }
    ByteReader reader() const { return ByteReader(data()); }
};

// Sends `request` through the transport object.
Response exchange(CProto& proto, const Request& request, Settle settle = Settle::No);

} // namespace pellam::ipmi
