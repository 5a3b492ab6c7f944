#include "bmc/cproto.h"
#include "bmc/ipmb_frame.h"

#include <algorithm>
#include <vector>

// Requests through the operating system's IPMI driver, in place of the KCS
// ports. The driver keeps bridging to itself (it refuses Send Message and
// Get Message from a program): a Send Message carrying an IPMB request
// becomes a request the driver addresses to that controller, and its answer
// is kept as the response frame the next Get Message returns, so the
// bridging code above sees what a KCS interface would have given it.
namespace pellam {
namespace {

constexpr std::uint32_t kDeviceWaitMs = 10000;

using ipmi::kGetMessage;
using ipmi::kNetFnApp;
using ipmi::kOlderGetMessage;
using ipmi::kOlderSendMessage;
using ipmi::kSendMessage;
constexpr std::uint8_t kNetFnAppResponse = kNetFnApp + ipmi::kResponseNetFn;
// The same phase codes a KCS exchange gives.
constexpr std::uint8_t kWrongState = 1;
constexpr std::uint8_t kTimeout = 2;

// Send Message data: channel, then the IPMB request frame (responder,
// NetFn/LUN, checksum, requester, sequence/LUN, command, data, checksum).
constexpr std::size_t kFrameOverhead = 7;

bool isApp(std::span<const std::uint8_t> request, std::uint8_t a, std::uint8_t b) {
    return request.size() >= 2 && (request[0] & ipmi::kNetFnMask) == kNetFnApp &&
           (request[1] == a || request[1] == b);
}

} // namespace

ExchangeStatus CProto::deviceExchange() {
    const std::span<const std::uint8_t> request(state_.request.data(), state_.requestLength);
    std::vector<std::uint8_t> answer;
    if (isApp(request, kSendMessage, kOlderSendMessage)) {
        const auto frame = request.subspan(std::min<std::size_t>(3, request.size()));
        if (frame.size() < kFrameOverhead) {
            answer = {kNetFnAppResponse, request[1], ipmi::kCodeInvalidField};
        } else {
            const platform::IpmiDevice::IpmbAddress to{static_cast<std::uint8_t>(request[2] & 0x0F),
                                                       frame[0],
                                                       static_cast<std::uint8_t>(frame[1] & 0x03)};
            std::vector<std::uint8_t> inner = {frame[1], frame[5]};
            inner.insert(inner.end(), frame.begin() + 6, frame.end() - 1);
            std::vector<std::uint8_t> forwarded;
            const auto sent = machine_.ipmi->exchange(inner, to, forwarded, kDeviceWaitMs);
            if (sent != platform::IpmiDevice::Status::Ok || forwarded.size() < 3) {
                answer = {kNetFnAppResponse, request[1], ipmi::kCodeNotAcknowledged};
            } else {
                // The response frame from its NetFn/LUN byte on, as the BMC
                // would queue it.
                const auto netFnLun =
                    static_cast<std::uint8_t>((forwarded[0] & 0xFC) | (frame[4] & 0x03));
                deviceMessage_ = {request[2], netFnLun,
                                  ipmbChecksum(std::array{frame[3], netFnLun})};
                const std::size_t body = deviceMessage_.size();
                deviceMessage_.push_back(frame[0]);
                deviceMessage_.push_back(static_cast<std::uint8_t>((frame[4] & 0xFC) | to.lun));
                deviceMessage_.insert(deviceMessage_.end(), forwarded.begin() + 1, forwarded.end());
                deviceMessage_.push_back(ipmbChecksum(std::span(deviceMessage_).subspan(body)));
                answer = {kNetFnAppResponse, request[1], 0x00};
            }
        }
    } else if (isApp(request, kGetMessage, kOlderGetMessage)) {
        answer = {kNetFnAppResponse, request[1], ipmi::kCodeNoMessage};
        if (!deviceMessage_.empty()) {
            answer.back() = 0x00;
            // The older command pair has no channel byte.
            const std::size_t from = request[1] == kGetMessage ? 0 : 1;
            answer.insert(answer.end(), deviceMessage_.begin() + static_cast<std::ptrdiff_t>(from),
                          deviceMessage_.end());
            deviceMessage_.clear();
        }
    } else {
        switch (machine_.ipmi->exchange(request, std::nullopt, answer, kDeviceWaitMs)) {
        case platform::IpmiDevice::Status::Ok:
            break;
        case platform::IpmiDevice::Status::SendFailed:
            return kWritePhase | kWrongState;
        case platform::IpmiDevice::Status::NoAnswer:
            return kReadPhase | kTimeout;
        }
    }
    state_.responseLength =
        static_cast<std::uint16_t>(std::min(answer.size(), state_.response.size()));
    std::copy_n(answer.begin(), state_.responseLength, state_.response.begin());
    return 0;
}

} // namespace pellam
