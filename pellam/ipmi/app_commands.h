#pragma once

// NetFn App: device identification, I2C access through the BMC, message
// bridging and the password test.

#include "ipmi/message.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pellam::ipmi {

Request getDeviceId();
// The fields of Get Device ID the program reads.
struct DeviceId {
    static constexpr std::uint8_t kTransferModeBit = 0x80; // in firmwareRevision1
    std::uint8_t deviceId = 0;
    std::uint8_t deviceRevision = 0;
    std::uint8_t firmwareRevision1 = 0;
    std::uint8_t firmwareRevision2 = 0;
    std::uint8_t ipmiVersion = 0; // minor nibble high: 51h is 1.5
};
// Sent and long enough to hold the IPMI version.
std::optional<DeviceId> deviceIdReply(const Response& response);
// The whole answer, for showing the controller's identity.
struct DeviceIdentity {
    static constexpr std::uint8_t kDeviceSdrsBit = 0x80; // in deviceRevision
    static constexpr std::uint8_t kRevisionMask = 0x0F;  // in deviceRevision
    static constexpr std::uint8_t kFirmwareMajorMask = 0x7F;
    static constexpr std::uint32_t kManufacturerMask = 0x0FFFFF; // 20 bits
    DeviceId id;
    std::uint8_t additionalSupport = 0; // one bit a capability, bit 0 sensors
    std::uint32_t manufacturerId = 0;   // IANA enterprise number
    std::uint16_t productId = 0;
    std::optional<std::array<std::uint8_t, 4>> auxFirmware; // only when given
};
// Succeeded and long enough to hold the product ID.
std::optional<DeviceIdentity> deviceIdentityReply(const Response& response);
// Sent and long enough to hold firmware revision 1.
std::optional<std::uint8_t> firmwareRevision1(const Response& response);

// Master Write-Read: writes `written` to the slave on a private bus (or the
// IPMB) and reads `readCount` bytes back.
struct MasterWriteRead {
    std::uint8_t busId = 0;
    std::uint8_t slaveAddress = 0;
    std::uint8_t readCount = 0;
    std::span<const std::uint8_t> written;

    Request request() const;
};

// The private-bus write of controllers older than IPMI 1.0 messaging: bus,
// slave, then the bytes (no read count).
struct LegacyMasterWrite {
    std::uint8_t busId = 0;
    std::uint8_t slaveAddress = 0;
    std::span<const std::uint8_t> written;

    Request request() const;
};

// Send Message: an IPMB request carried to `channel` (0, the IPMB).
struct SendMessage {
    bool ipmi10Messaging = true; // 34h; the older 50h otherwise
    std::uint8_t channel = 0;
    std::span<const std::uint8_t> frame; // the whole IPMB frame

    Request request() const;
};
// Get Message: the bridged answer (33h: channel, then the IPMB frame; the
// older 37h: the frame alone).
Request getMessage(bool ipmi10Messaging);

// Set User Password with operation "test password" for `user`.
inline constexpr std::size_t kPasswordBytes = 16;
Request testUserPassword(std::uint8_t user, std::span<const std::uint8_t, kPasswordBytes> password);

} // namespace pellam::ipmi
