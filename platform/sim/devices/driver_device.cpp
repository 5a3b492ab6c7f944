#include "sim/devices/driver_device.h"

#include <numeric>

namespace sim {
namespace {

constexpr std::uint8_t kNetFnApp = 0x18;
constexpr std::uint8_t kGetMessage = 0x33;
constexpr std::uint8_t kSendMessage = 0x34;
// The driver's own address on the IPMB and the LUN its requests come from.
constexpr std::uint8_t kDriverAddress = 0x20;
constexpr std::uint8_t kDriverLun = 0x02;
// Get Message data: channel, NetFn/LUN, checksum, responder, sequence/LUN,
// command, completion code, ..., checksum.
constexpr std::size_t kAnswerNetFn = 1;
constexpr std::size_t kAnswerSequence = 4;
constexpr std::size_t kAnswerCommand = 5;
// Answers of other requests dropped while waiting for one's own.
constexpr int kMaxStrayAnswers = 8;
constexpr std::size_t kAnswerCode = 6;

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(0x100 -
                                     (std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF));
}

} // namespace

platform::IpmiDevice::Status DriverDevice::exchange(std::span<const std::uint8_t> request,
                                                    std::optional<IpmbAddress> ipmb,
                                                    std::vector<std::uint8_t>& answer,
                                                    std::uint32_t) {
    answer.clear();
    if (request.size() < 2)
        return Status::SendFailed;
    if (ipmb)
        return bridged(request, *ipmb, answer);
    const BmcReply reply = bmc_.handle(request);
    if (!reply.answered)
        return Status::NoAnswer;
    answer = reply.bytes;
    return Status::Ok;
}

platform::IpmiDevice::Status DriverDevice::bridged(std::span<const std::uint8_t> request,
                                                   const IpmbAddress& to,
                                                   std::vector<std::uint8_t>& answer) {
    sequence_ = static_cast<std::uint8_t>((sequence_ + 1) & 0x3F);
    const auto netFnLun = static_cast<std::uint8_t>((request[0] & 0xFC) | (to.lun & 0x03));
    Bytes send{kNetFnApp, kSendMessage, to.channel, to.slaveAddress, netFnLun};
    send.push_back(checksum(std::span(send).subspan(3)));
    const std::size_t body = send.size();
    send.push_back(kDriverAddress);
    send.push_back(static_cast<std::uint8_t>(sequence_ << 2 | kDriverLun));
    send.insert(send.end(), request.begin() + 1, request.end());
    send.push_back(checksum(std::span(send).subspan(body)));
    const BmcReply sent = bmc_.handle(send);
    if (!sent.answered)
        return Status::NoAnswer;
    if (sent.bytes.size() < 3 || sent.bytes[2] != 0x00)
        return Status::NoAnswer; // not acknowledged on the IPMB
    // Like the kernel, the driver gives a request only the answer of its own
    // sequence number: answers of another (late, stray) are dropped.
    const Bytes get{kNetFnApp, kGetMessage};
    BmcReply got;
    for (int collected = 0;; ++collected) {
        got = bmc_.handle(get);
        if (!got.answered || got.bytes.size() < 3 + kAnswerCode + 2 || got.bytes[2] != 0x00 ||
            collected == kMaxStrayAnswers)
            return Status::NoAnswer;
        if (got.bytes[3 + kAnswerSequence] >> 2 == sequence_)
            break;
    }
    const std::span<const std::uint8_t> data = std::span(got.bytes).subspan(3);
    answer = {static_cast<std::uint8_t>((data[kAnswerNetFn] & 0xFC) | (to.lun & 0x03)),
              data[kAnswerCommand]};
    answer.insert(answer.end(), data.begin() + kAnswerCode, data.end() - 1);
    return Status::Ok;
}

} // namespace sim
