/*
 * Builds the App NetFn requests and reads their answers. Each request function packs its data
 * bytes with ByteWriter in the order the command takes them. Each reply function checks the
 * answer's length before reading fields in order, and returns nothing when the answer is too
 * short.
 */
#include "ipmi/app_commands.h"

#include <algorithm>

namespace pellam::ipmi {
namespace {

// Operation byte of Set User Password that asks for a password test.
constexpr std::uint8_t kTestPassword = 0x03;

} // namespace

Request getDeviceId() {
    return {kNetFnApp, kGetDeviceId, {}};
}

// Only the length is checked here, not the completion code; deviceIdentityReply adds that check.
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

std::optional<DeviceIdentity> deviceIdentityReply(const Response& response) {
    // The five bytes above, additional device support, manufacturer ID (3
    // bytes), product ID (2) and, optionally, the auxiliary firmware (4).
    constexpr std::size_t kIdentityBytes = 11;
    constexpr std::size_t kAuxBytes = 4;
    const auto id = deviceIdReply(response);
    if (!id || !response.succeeded() || !response.holds(kIdentityBytes))
        return std::nullopt;
    constexpr std::size_t kIdBytes = 5;
    DeviceIdentity identity;
    identity.id = *id;
    ByteReader tail(response.data().subspan(kIdBytes));
    identity.additionalSupport = tail.u8();
    // The manufacturer ID is three bytes, LS first, kept to 20 bits: bytes 57h 01h 00h give
    // 000157h.
    const std::uint32_t low = tail.u16();
    identity.manufacturerId =
        (low | static_cast<std::uint32_t>(tail.u8()) << 16) & DeviceIdentity::kManufacturerMask;
    identity.productId = tail.u16();
    // The auxiliary firmware is taken only when all four of its bytes follow the product ID.
    if (tail.rest().size() >= kAuxBytes) {
        std::array<std::uint8_t, kAuxBytes> aux{};
        std::copy_n(tail.rest().begin(), kAuxBytes, aux.begin());
        identity.auxFirmware = aux;
    }
    return identity;
}

std::optional<std::uint8_t> firmwareRevision1(const Response& response) {
    if (!response.holds(3))
        return std::nullopt;
    // The third data byte, the one after the device ID and device revision.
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
    // The data is the channel byte followed by the whole IPMB frame; only the command code depends
    // on the messaging flag.
    return {kNetFnApp, ipmi10Messaging ? kSendMessage : kOlderSendMessage,
            ByteWriter().u8(channel).bytes(frame).take()};
}

Request getMessage(bool ipmi10Messaging) {
    return {kNetFnApp, ipmi10Messaging ? kGetMessage : kOlderGetMessage, {}};
}

Request testUserPassword(std::uint8_t user,
                         std::span<const std::uint8_t, kPasswordBytes> password) {
    // The data is the user, operation 03h, then the 16 password bytes: 18 bytes in all.
    return {kNetFnApp, kSetUserPassword,
            ByteWriter().u8(user).u8(kTestPassword).bytes(password).take()};
}

} // namespace pellam::ipmi
