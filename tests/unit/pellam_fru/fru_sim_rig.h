#pragma once

// FRU device access against the simulated server board: the program's
// transport over the simulated KCS interface after the start-up detection,
// with every request the BMC receives recorded so that tests can check
// request counts and bytes.

#include "../support/sim_board.h"
#include "fru/fru_device_access.h"

#include <optional>
#include <vector>

namespace pellam::test {

class FruSimRig : public SimBoard {
  public:
    // `faults` act after the detection.
    explicit FruSimRig(std::vector<sim::FaultRule> faults = {}, bool ipmi10 = true)
        : SimBoard("server") {
        start();
        run().bmc.ipmi10Messaging = ipmi10;
        arm(std::move(faults));
        access_.emplace(proto(), lib());
    }

    FruDeviceAccess& access() { return *access_; }

  private:
    std::optional<FruDeviceAccess> access_;
};

inline sim::FaultRule faultRule(sim::FaultKind kind, std::uint8_t netfn, std::uint8_t cmd,
                                Bytes prefix = {}, std::optional<std::uint32_t> times = {}) {
    return fault(kind, netfn, cmd, std::move(prefix), times);
}

inline FruTarget bmcFruTarget() {
    FruTarget target;
    target.nvsType = NvsType::ImbDevice;
    target.bus = 0xFF;
    return target;
}

inline FruTarget eepromTarget(NvsType type, std::uint8_t bus, std::uint8_t address) {
    FruTarget target;
    target.nvsType = type;
    target.bus = bus;
    target.addresses[0] = address;
    return target;
}

} // namespace pellam::test
