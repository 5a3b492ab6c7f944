#include "bmc/bmc_transport.h"

#include "bmc/kcs_interface.h"
#include "bmc/refresh_wait.h"
#include "bmc/smbus_interface.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vantrel {

namespace {

constexpr std::uint8_t kNetFnApp = 0x06;
constexpr std::uint8_t kGetDeviceId = 0x01;
constexpr std::size_t kDeviceIdVersionByte = 4; // IPMI version in the response data
constexpr std::uint8_t kReportedVersion15 = 0x51;
constexpr std::uint8_t kReportedVersion20 = 0x02;

// NetFn/LUN, command, data: the same on both interfaces.
std::vector<std::uint8_t> messageBytes(const BmcRequest& request) {
    const std::size_t length = std::min<std::size_t>(request.dataLength, kBmcMaxData);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length + 2);
    bytes.push_back(static_cast<std::uint8_t>(request.netFn << 2 | (request.lun & 0x03)));
    bytes.push_back(request.command);
    bytes.insert(bytes.end(), request.data.begin(), request.data.begin() + length);
    return bytes;
}

// Fills the response from received NetFn/LUN, command, completion code and
// data. The responder address is left as it is.
void fillResponse(std::span<const std::uint8_t> bytes, BmcResponse& response) {
    response.netFn = bytes[0] >> 2;
    response.lun = bytes[0] & 0x03;
    response.command = bytes[1];
    response.completionCode = bytes[2];
    const std::size_t length = bytes.size() > 3 ? bytes.size() - 3 : 0;
    std::copy_n(bytes.begin() + 3, length, response.data.begin());
    response.dataLength = static_cast<std::uint32_t>(length);
}

bool isSmbusState(std::uint8_t state) {
    return state >= kInterfaceSmbus && state <= kInterfaceLastSmbus;
}

} // namespace

// How long the driver may take to answer, as long as the KCS waits allow.
constexpr std::uint32_t kDeviceWaitMs = 10000;

void writeToStdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

BmcTransport::BmcTransport(platform::Ports& ports, platform::Clock& clock, ConsoleWriter console,
                           platform::IpmiDevice* device)
    : ports_(ports), clock_(clock), console_(std::move(console)), device_(device) {}

bool BmcTransport::kcsPresent() {
    // The driver speaks to a BMC on its system interface.
    return device_ != nullptr || KcsInterface(ports_, clock_).present();
}

bool BmcTransport::findSmbusController() {
    const auto base = vantrel::findSmbusController(ports_);
    state_.smbusBase = base.value_or(0);
    return base.has_value();
}

// Chooses the interface and sends Get Device ID over it.
BmcResult BmcTransport::openInterface(BmcResponse& response) {
    BmcRequest request;
    request.netFn = kNetFnApp;
    request.command = kGetDeviceId;
    state_.interfaceState = kInterfaceKcs;
    if (kcsPresent())
        return bmcExchange(request, response);
    // No KCS and no controller: the state stays at KCS, as the search left it.
    if (!findSmbusController())
        return BmcResult::NoInterface;
    state_.interfaceState = kInterfaceSmbus;
    if (bmcExchange(request, response) != BmcResult::Ok) {
        state_.interfaceState = kInterfaceNone;
        return BmcResult::NoInterface;
    }
    return BmcResult::Ok;
}

BmcResult BmcTransport::bmcOpen(std::uint8_t& interfaceState, std::uint8_t& ipmiVersion) {
    BmcResult result = BmcResult::Ok;
    if (state_.interfaceState == kInterfaceNone) {
        BmcResponse response;
        result = openInterface(response);
        if (result == BmcResult::Ok && response.dataLength > kDeviceIdVersionByte) {
            const std::uint8_t reported = response.data[kDeviceIdVersionByte];
            if (reported == kReportedVersion15)
                state_.ipmiVersion = kIpmiVersion15;
            else if (reported == kReportedVersion20)
                state_.ipmiVersion = kIpmiVersion20;
        }
    }
    interfaceState = state_.interfaceState;
    ipmiVersion = state_.ipmiVersion;
    return result;
}

// Through the driver: it runs the interface and waits for the answer.
BmcResult BmcTransport::deviceExchange(const BmcRequest& request, BmcResponse& response) {
    std::vector<std::uint8_t> answer;
    switch (device_->exchange(messageBytes(request), std::nullopt, answer, kDeviceWaitMs)) {
    case platform::IpmiDevice::Status::Ok:
        break;
    case platform::IpmiDevice::Status::SendFailed:
        return BmcResult::KcsBadState;
    case platform::IpmiDevice::Status::NoAnswer:
        return BmcResult::KcsTimeout;
    }
    if (answer.size() < kResponseHeaderSize)
        return BmcResult::KcsTooShort;
    if (answer.size() > kResponseHeaderSize + kBmcMaxData)
        return BmcResult::KcsTooLong;
    fillResponse(answer, response);
    return BmcResult::Ok;
}

BmcResult BmcTransport::kcsExchange(const BmcRequest& request, BmcResponse& response) {
    if (device_ != nullptr)
        return deviceExchange(request, response);
    KcsInterface kcs(ports_, clock_);
    // An interface left in the error state (by this run or an earlier
    // client) takes nothing until the error exit has run.
    if (kcs.inErrorState())
        kcs.recover();
    const std::vector<std::uint8_t> message = messageBytes(request);
    const auto recovered = [&kcs](BmcResult result) {
        return result != BmcResult::Ok && kcs.needsErrorExit() && kcs.recover() == BmcResult::Ok;
    };
    BmcResult sent = kcs.write(message);
    // A failed write phase never handed the whole request to the BMC: once
    // the interface is idle again it is sent a second time.
    if (recovered(sent)) {
        sent = kcs.write(message);
        recovered(sent);
    }
    if (sent != BmcResult::Ok)
        return sent;
    std::array<std::uint8_t, kKcsBufferSize> buffer{};
    const KcsReadResult received = kcs.read(buffer);
    if (received.result != BmcResult::Ok) {
        // The BMC may have acted on the request: not sent again, but an
        // interface left waiting is brought back to idle for the next one
        // (the read ran the error exit itself where it met the error state).
        if (received.result == BmcResult::KcsTimeout)
            recovered(received.result);
        return received.result;
    }
    if (received.count < kResponseHeaderSize)
        return BmcResult::KcsTooShort;
    fillResponse(std::span(buffer).first(received.count), response);
    // The BMC needs time after bridging a message before it takes the next one.
    if (response.command == kSendMessageCommand)
        waitRefreshCycles(ports_, clock_, kSendMessagePauseCycles);
    return BmcResult::Ok;
}

BmcResult BmcTransport::smbusExchange(const BmcRequest& request, BmcResponse& response) {
    SmbusInterface smbus(ports_, clock_, state_.smbusBase);
    const std::vector<std::uint8_t> message = messageBytes(request);
    BmcResult sent = BmcResult::SmbusFailed;
    for (int attempt = 0; attempt < SmbusInterface::kAttempts && sent != BmcResult::Ok; ++attempt)
        sent = smbus.blockWrite(message);
    if (sent != BmcResult::Ok)
        return sent;
    std::array<std::uint8_t, kSmbusBufferSize> buffer{};
    for (int attempt = 0; attempt < SmbusInterface::kAttempts; ++attempt) {
        const SmbusReadResult received = smbus.blockRead(buffer);
        if (received.result != BmcResult::Ok)
            continue;
        // Fewer than three bytes leave the header fields as the zeroed buffer has them.
        const std::size_t used = std::max<std::size_t>(received.count, kResponseHeaderSize);
        fillResponse(std::span(buffer).first(used), response);
        response.responderAddress = kBmcSlaveAddress;
        return BmcResult::Ok;
    }
    return BmcResult::SmbusFailed;
}

BmcResult BmcTransport::bmcExchange(const BmcRequest& request, BmcResponse& response) {
    const std::uint8_t state = state_.interfaceState;
    BmcResult result = BmcResult::NoInterface;
    if (state == kInterfaceKcs)
        result = kcsExchange(request, response);
    else if (isSmbusState(state))
        result = smbusExchange(request, response);
    if (result != BmcResult::Ok)
        return result;
    if (response.command != request.command) {
        char line[40];
        std::snprintf(line, sizeof line, "s CMD:%02X != r CMD:%02X \n", request.command,
                      response.command);
        if (console_)
            console_(line);
        return BmcResult::CommandMismatch;
    }
    return BmcResult::Ok;
}

} // namespace vantrel
