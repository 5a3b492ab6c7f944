#include "ipmi/app_commands.h"

namespace pellam::ipmi {
namespace {

constexpr std::uint8_t kTestPassword = 0x03;

} // namespace

Request getDeviceId() {
    return {kNetFnApp, kGetDeviceId, {}};
}

std::optional<DeviceId> deviceIdReply(const Response& response) {
    // Device ID, device revision, firmware revisions 1 and 2, IPMI version.
    if (!response.holds(5))
        return std::nullopt;
    ByteReader reader = response.reader();
    DeviceId id;
    id.deviceId = reader.u8();
    id.deviceRevision = reader.u8();
    id.firmwareRevision1 = reader.u8();
    id.firmwareRevision2 = reader.u8();
    id.ipmiVersion = reader.u8();
    return id;
}

std::optional<std::uint8_t> firmwareRevision1(const Response& response) {
    if (!response.holds(3))
        return std::nullopt;
    return response.data()[2];
}

Request MasterWriteRead::request() const {
    return {kNetFnApp, kMasterWriteRead,
            ByteWriter().u8(busId).u8(slaveAddress).u8(readCount).bytes(written).take()};
}

Request LegacyMasterWrite::request() const {
    return {kNetFnApp, kLegacyMasterWrite,
            ByteWriter().u8(busId).u8(slaveAddress).bytes(written).take()};
}

Request SendMessage::request() const {
    return {kNetFnApp, ipmi10Messaging ? kSendMessage : kOlderSendMessage,
            ByteWriter().u8(channel).bytes(frame).take()};
}

Request getMessage(bool ipmi10Messaging) {
    return {kNetFnApp, ipmi10Messaging ? kGetMessage : kOlderGetMessage, {}};
}

Request testUserPassword(std::uint8_t user,
                         std::span<const std::uint8_t, kPasswordBytes> password) {
    return {kNetFnApp, kSetUserPassword,
            ByteWriter().u8(user).u8(kTestPassword).bytes(password).take()};
}

} // namespace pellam::ipmi
