#pragma once

#include "platform/ipmi_device.h"

#include <array>
#include <memory>
#include <span>
#include <string>

// The Linux IPMI driver's device interface (ipmi_devintf): requests through
// ioctl() on its device node, answers read back by message ID.
namespace hw {

// The nodes the device interface makes, in the order they are tried.
inline constexpr std::array<const char*, 3> kIpmiDeviceNodes = {"/dev/ipmi0", "/dev/ipmi/0",
                                                                "/dev/ipmidev/0"};

// The first of `nodes` that exists, or empty.
std::string findIpmiDeviceNode(std::span<const char* const> nodes);

// Opens the device node `path`. Null with one line in `error` when it cannot.
std::unique_ptr<platform::IpmiDevice> openIpmiDevice(const std::string& path, std::string& error);

} // namespace hw
