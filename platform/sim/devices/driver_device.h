#pragma once

#include "platform/ipmi_device.h"
#include "sim/bmc/bmc_model.h"

// The operating system's IPMI driver on the simulated machine: it hands a
// request straight to the BMC model and gives back the model's answer; a
// request for a controller on the IPMB goes out as Send Message and comes
// back through Get Message, as the driver does it.
namespace sim {

class DriverDevice final : public platform::IpmiDevice {
  public:
    explicit DriverDevice(BmcEndpoint& bmc) : bmc_(bmc) {}

    Status exchange(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb,
                    std::vector<std::uint8_t>& answer, std::uint32_t timeoutMs) override;

  private:
    Status bridged(std::span<const std::uint8_t> request, const IpmbAddress& to,
                   std::vector<std::uint8_t>& answer);

    BmcEndpoint& bmc_;
    std::uint8_t sequence_ = 0;
};

} // namespace sim
