#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// The operating system's IPMI driver, when it owns the BMC's interface: a
// request goes to the BMC's system interface (or, bridged, to a controller
// on the IPMB) and its answer comes back within a time-out. Messages are
// NetFn/LUN, command, data; answers NetFn/LUN, command, completion code,
// data, as on the KCS interface.
class IpmiDevice {
  public:
    enum class Status : std::uint8_t {
        Ok,
        SendFailed, // the driver refused the request: nothing reached the BMC
        NoAnswer,   // sent, and no answer within the time-out
    };

    // Where a bridged request goes: channel, slave address and LUN of the
    // controller on the IPMB.
    struct IpmbAddress {
        std::uint8_t channel = 0;
        std::uint8_t slaveAddress = 0;
        std::uint8_t lun = 0;
    };

    virtual ~IpmiDevice() = default;
    // One exchange with the BMC (no `ipmb`) or with the controller at `ipmb`.
    // `answer` receives NetFn/LUN, command, completion code and data.
    virtual Status exchange(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb,
                            std::vector<std::uint8_t>& answer, std::uint32_t timeoutMs) = 0;
    // True for a BMC reached over the network (a LAN session): the board's
    // ports, SMBus and memory are then out of reach.
    virtual bool overNetwork() const { return false; }
};

} // namespace platform
