#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>
#include <numeric>

// Bridging onto the IPMB (NetFn Application): Send Message hands a whole
// IPMB request frame to a satellite controller; its response frame waits in
// the receive message queue for Get Message. Both the IPMI 1.0 pair (Send
// 34h, Get 33h: the Get Message data starts with the channel) and the older
// pair (Send 50h, Get 37h: no channel byte) are served.
namespace sim::bmc {

namespace {

constexpr std::uint8_t kNakOnWrite = 0x83;
constexpr std::uint8_t kNoMessage = 0x80;
constexpr std::uint8_t kIpmbChannel = 0;
constexpr std::size_t kQueueDepth = 8;
// rsSA, NetFn/LUN, checksum, rqSA, seq/LUN, command, checksum.
constexpr std::size_t kFrameOverhead = 7;
// A satellite's reply data must fit a 32-byte Get Message reply: header,
// channel, and the response frame around it.
constexpr std::size_t kSatelliteReplyData = kMaxReplyBytes - 3 - 1 - kFrameOverhead;

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

bool checksumHolds(std::span<const std::uint8_t> bytes) {
    return (std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF) == 0;
}

Satellite* findSatellite(MachineState& state, std::uint8_t address) {
    const auto found = std::find_if(state.ipmb.begin(), state.ipmb.end(),
                                    [&](const Satellite& s) { return s.address == address; });
    return found == state.ipmb.end() ? nullptr : &*found;
}

// The response frame from its NetFn/LUN byte on (the requester's address,
// the first byte on the bus, is the BMC's own and is not queued).
Bytes responseFrame(std::span<const std::uint8_t> request, const Request& inner,
                    const Reply& reply) {
    const std::uint8_t requester = request[3];
    const std::uint8_t netFnLun =
        static_cast<std::uint8_t>((inner.netfn + 1) << 2 | (request[4] & 3));
    Bytes frame{netFnLun, checksum(std::array{requester, netFnLun})};
    Bytes body{request[0], static_cast<std::uint8_t>((request[4] & 0xFC) | inner.lun), inner.cmd,
               reply.cc};
    if (reply.cc == 0)
        body.insert(body.end(), reply.data.begin(), reply.data.end());
    body.push_back(checksum(body));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// Request: channel, then the IPMB frame. A frame with a wrong checksum is
// refused (CCh) before it goes onto the bus; an address nobody answers is
// not acknowledged (83h).
Reply sendMessage(Runtime& runtime, const Controller&, const Request& request) {
    const std::uint8_t channel = request.data[0] & 0x0F;
    const auto frame = request.data.subspan(1);
    if (channel != kIpmbChannel || frame.size() < kFrameOverhead ||
        !checksumHolds(frame.first(3)) || !checksumHolds(frame.subspan(3)))
        return fail(Cc::InvalidField);
    Satellite* satellite = findSatellite(runtime.state, frame[0]);
    if (!satellite)
        return fail(kNakOnWrite);
    const Controller target{&satellite->fru,    &satellite->i2c, &satellite->identity,
                            satellite->address, false,           kSatelliteReplyData};
    const Request inner{static_cast<std::uint8_t>(frame[1] >> 2),
                        static_cast<std::uint8_t>(frame[1] & 3), frame[5],
                        frame.subspan(6, frame.size() - kFrameOverhead)};
    const std::array tables{satelliteCommands()};
    const Reply reply = dispatch(tables, runtime, target, inner);
    if (runtime.messages.size() == kQueueDepth)
        runtime.messages.pop_front(); // the oldest unread response is lost
    runtime.messages.push_back({channel, responseFrame(frame, inner, reply)});
    return ok();
}

Reply takeMessage(Runtime& runtime, bool withChannel) {
    if (runtime.messages.empty())
        return fail(kNoMessage);
    QueuedMessage message = std::move(runtime.messages.front());
    runtime.messages.pop_front();
    Bytes data;
    if (withChannel)
        data.push_back(message.channel);
    data.insert(data.end(), message.frame.begin(), message.frame.end());
    return ok(std::move(data));
}

// A Send Message too short to carry a frame, holding only a slave address
// and a bus, asks whether a device answers there: a controller on the IPMB
// (bus 00h) or a part on one of the BMC's private buses. The answer is one
// byte, the controller's device ID (01h for a part); 83h when nobody answers.
Reply devicePresence(Runtime& runtime, std::uint8_t bus, std::uint8_t address) {
    if (bus == kIpmbChannel) {
        const Satellite* satellite = findSatellite(runtime.state, address);
        return satellite ? ok({satellite->identity.deviceId}) : fail(kNakOnWrite);
    }
    const auto& parts = runtime.state.i2c;
    const bool present = std::any_of(parts.begin(), parts.end(), [&](const I2cDevice& d) {
        return d.bus == bus && d.address == address;
    });
    return present ? ok({0x01}) : fail(kNakOnWrite);
}

// 34h: channel, then the frame; or 00h, address, bus for a presence query.
Reply sendMessageOrQuery(Runtime& runtime, const Controller& target, const Request& request) {
    if (request.data.size() == 3 && request.data[0] == kIpmbChannel)
        return devicePresence(runtime, request.data[2], request.data[1]);
    if (request.data.size() < 1 + kFrameOverhead)
        return fail(Cc::InvalidLength);
    return sendMessage(runtime, target, request);
}

// 50h: the same, the presence query as bus and address.
Reply olderSendMessageOrQuery(Runtime& runtime, const Controller& target, const Request& request) {
    if (request.data.size() == 2)
        return devicePresence(runtime, request.data[0], request.data[1]);
    if (request.data.size() < 1 + kFrameOverhead)
        return fail(Cc::InvalidLength);
    return sendMessage(runtime, target, request);
}

Reply getMessage(Runtime& runtime, const Controller&, const Request&) {
    return takeMessage(runtime, true);
}

Reply getMessageWithoutChannel(Runtime& runtime, const Controller&, const Request&) {
    return takeMessage(runtime, false);
}

constexpr std::array kCommands{
    Command{netfn::kApp, 0x33, 0, 0, getMessage},
    Command{netfn::kApp, 0x34, 2, kAnyLength, sendMessageOrQuery},
    Command{netfn::kApp, 0x37, 0, 0, getMessageWithoutChannel},
    Command{netfn::kApp, 0x50, 2, kAnyLength, olderSendMessageOrQuery},
};

constexpr std::array kSatelliteCommands{
    Command{netfn::kApp, 0x01, 0, 0, getDeviceId},
    Command{netfn::kApp, 0x50, 4, 4, legacyByteWrite},
    Command{netfn::kApp, 0x52, 3, kAnyLength, masterWriteRead},
    Command{netfn::kStorage, 0x10, 0, 1, fruInventoryAreaInfo},
    Command{netfn::kStorage, 0x11, 3, 4, readFruData},
    Command{netfn::kStorage, 0x12, 3, kAnyLength, writeFruData},
};

} // namespace

std::span<const Command> bridgeCommands() {
    return kCommands;
}

std::span<const Command> satelliteCommands() {
    return kSatelliteCommands;
}

} // namespace sim::bmc
