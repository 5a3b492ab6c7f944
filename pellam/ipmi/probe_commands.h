#pragma once

// The requests the script's platform probes send: a LAN parameter of the
// platform's own channel, the board configuration query, the device presence
// query, and Get Device ID carried to another controller.

#include "ipmi/message.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pellam::ipmi {

// NetFn Transport (0Ch): Get LAN Configuration Parameters.
struct GetLanParameter {
    std::uint8_t channel = 0;
    std::uint8_t selector = 0;
    std::uint8_t setSelector = 0;
    std::uint8_t blockSelector = 0;

    Request request() const;
};

// NetFn 32h (OEM) command 10h: asks the board for a setting by its key; the
// answer's data is the setting's text. At most 12 key characters are sent.
inline constexpr std::size_t kMaxConfigKey = 12;
Request configQuery(std::string_view key);

// Whether a device answers at a bus and slave address: Send Message (34h)
// with 00h, the address and the bus under IPMI 1.0 messaging, else the
// older command 50h with the bus and the address.
struct DevicePresence {
    bool ipmi10Messaging = false;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;

    Request request() const;
};

// Get Device ID carried to the controller at `address` on `channel` with
// Send Message (34h): the IPMB frame with the BMC as requester (address 20h,
// LUN 2) and sequence number 1.
struct BridgedGetDeviceId {
    std::uint8_t channel = 0;
    std::uint8_t address = 0;

    Request request() const;
};

// The product ID (LS byte first on the wire) of a Get Device ID answer.
std::optional<std::uint16_t> productId(const Response& response);
// The product ID of the Get Device ID answer that a Get Message (33h)
// brings back after BridgedGetDeviceId: channel, then the IPMB response frame.
std::optional<std::uint16_t> bridgedProductId(const Response& response);

} // namespace pellam::ipmi
