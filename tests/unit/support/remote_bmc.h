#pragma once

// The simulated BMC as a BMC over the network: the kernel driver's path to
// it, with a driver that says it is remote, so the transport takes its
// network choices (larger pieces, one reservation per pass).

#include "platform/ipmi_device.h"
#include "sim/devices/driver_device.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim_test {

class RemoteBmc final : public platform::IpmiDevice {
  public:
    explicit RemoteBmc(sim::BmcEndpoint& bmc) : driver_(bmc) {}
    Status exchange(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb,
                    std::vector<std::uint8_t>& answer, std::uint32_t timeoutMs) override {
        return driver_.exchange(request, ipmb, answer, timeoutMs);
    }
    bool overNetwork() const override { return true; }

  private:
    sim::DriverDevice driver_;
};

} // namespace sim_test
