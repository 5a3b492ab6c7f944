/*
 * Packs the probe requests and reads product IDs out of Get Device ID answers, either direct or
 * forwarded inside a Get Message answer after BridgedGetDeviceId was sent. The offsets below
 * locate the product ID in both layouts: the forwarded answer's data starts 7 bytes into the Get
 * Message data.
 */
#include "ipmi/probe_commands.h"

#include "bmc/ipmb_frame.h"
#include "ipmi/app_commands.h"

namespace pellam::ipmi {
namespace {

constexpr std::uint8_t kSequence = 1;

// Get Device ID data: device ID, device revision, firmware revisions 1 and
// 2, IPMI version, additional support, manufacturer ID (3), product ID (2).
constexpr std::size_t kProductIdAt = 9;
// Get Message data before the forwarded answer's data: channel, NetFn/LUN,
// checksum, responder address, sequence/LUN, command, completion code.
constexpr std::size_t kForwardedDataAt = 7;
constexpr std::size_t kForwardedCodeAt = 6;

// Two bytes, LS byte first, at `at`, or nothing when the data ends before them; for example bytes
// 34h 12h give 1234h.
std::optional<std::uint16_t> wordAt(std::span<const std::uint8_t> data, std::size_t at) {
    if (data.size() < at + 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

Request GetLanParameter::request() const {
    return {kNetFnTransport, kGetLanParameter,
            ByteWriter().u8(channel).u8(selector).u8(setSelector).u8(blockSelector).take()};
}

Request configQuery(std::string_view key) {
    // Longer keys are cut to 12 characters and sent as raw bytes, with no terminator.
    const std::string_view sent = key.substr(0, kMaxConfigKey);
    return {kNetFnOemConfig, kConfigQuery, std::vector<std::uint8_t>(sent.begin(), sent.end())};
}

Request DevicePresence::request() const {
    if (ipmi10Messaging)
        return {kNetFnApp, kSendMessage, ByteWriter().u8(0x00).u8(address).u8(bus).take()};
    return {kNetFnApp, kOlderSendMessage, ByteWriter().u8(bus).u8(address).take()};
}

Request BridgedGetDeviceId::request() const {
    const std::vector<std::uint8_t> frame =
        ipmbRequestFrame(address, kNetFnApp, kSequence, kGetDeviceId, {});
    return SendMessage{true, channel, frame}.request();
}

std::optional<std::uint16_t> productId(const Response& response) {
    if (!response.succeeded())
        return std::nullopt;
    return wordAt(response.data(), kProductIdAt);
}

std::optional<std::uint16_t> bridgedProductId(const Response& response) {
    if (!response.succeeded())
        return std::nullopt;
    const auto data = response.data();
    // The forwarded answer's own completion code must be present and zero; the product ID then
    // sits at data index 7 + 9 = 16, so 18 bytes are needed.
    if (data.size() <= kForwardedCodeAt || data[kForwardedCodeAt] != 0)
        return std::nullopt;
    return wordAt(data, kForwardedDataAt + kProductIdAt);
}

} // namespace pellam::ipmi
