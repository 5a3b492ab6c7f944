#pragma once

#include "bmc/bmc_message.h"
#include "platform/clock.h"
#include "platform/ipmi_device.h"
#include "platform/ports.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vantrel {

// Where the transport prints its one console line (the command mismatch).
using ConsoleWriter = std::function<void(std::string_view)>;

// Writes to standard output and flushes.
void writeToStdout(std::string_view text);

struct BmcTransportState {
    std::uint8_t interfaceState = kInterfaceNone;
    std::uint16_t smbusBase = 0; // 0 = no controller found
    std::uint8_t ipmiVersion = kIpmiVersionUnknown;
};

// The viewer's path to the BMC: the KCS interface at 0CA2h/0CA3h, or the
// mini-BMC behind the chipset's SMBus host controller; with `device` (the
// operating system's IPMI driver) the KCS interface is reached through it
// and no port is touched. One per viewer.
class BmcTransport {
  public:
    // Command of the response after which the BMC needs a pause (Send Message).
    static constexpr std::uint8_t kSendMessageCommand = 0x34;
    static constexpr std::uint32_t kSendMessagePauseCycles = 70;
    static constexpr std::uint32_t kResponseHeaderSize = 3; // NetFn/LUN, command, completion

    BmcTransport(platform::Ports& ports, platform::Clock& clock, ConsoleWriter console,
                 platform::IpmiDevice* device = nullptr);

    // Chooses the interface and asks Get Device ID for the IPMI version. Once
    // an interface is open it only reports the state.
    BmcResult bmcOpen(std::uint8_t& interfaceState, std::uint8_t& ipmiVersion);
    // Sends one request and receives its response; a nonzero completion code
    // comes back in the response, not as a failure.
    BmcResult bmcExchange(const BmcRequest& request, BmcResponse& response);

    bool kcsPresent();
    // Sets the SMBus base; false when the scan finds no usable controller.
    bool findSmbusController();

    BmcTransportState& state() { return state_; }
    const BmcTransportState& state() const { return state_; }

  private:
    BmcResult openInterface(BmcResponse& response);
    BmcResult kcsExchange(const BmcRequest& request, BmcResponse& response);
    BmcResult deviceExchange(const BmcRequest& request, BmcResponse& response);
    BmcResult smbusExchange(const BmcRequest& request, BmcResponse& response);

    platform::Ports& ports_;
    platform::Clock& clock_;
    ConsoleWriter console_;
    platform::IpmiDevice* device_;
    BmcTransportState state_;
};

} // namespace vantrel
