#pragma once

// FRU device access against the simulated board: the program's transport
// over the simulated KCS interface, with every request the BMC receives
// recorded so that tests can check request counts and bytes.

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "fru/fru_device_access.h"
#include "ipmi/detect_bmc.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;

class RecordingBmc final : public sim::BmcEndpoint {
  public:
    explicit RecordingBmc(sim::MachineState& state) : model_(state) {}
    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        requests.emplace_back(request.begin(), request.end());
        return model_.handle(request);
    }
    void firmwareTransferCommand(std::uint8_t command,
                                 std::span<const std::uint8_t> data) override {
        model_.firmwareTransferCommand(command, data);
    }
    bool messageWaiting() const override { return model_.messageWaiting(); }

    // The recorded requests with this NetFn/LUN byte and command.
    std::vector<Bytes> matching(std::uint8_t netFnLun, std::uint8_t command) const {
        std::vector<Bytes> found;
        for (const Bytes& request : requests) {
            if (request.size() >= 2 && request[0] == netFnLun && request[1] == command)
                found.push_back(request);
        }
        return found;
    }

    std::vector<Bytes> requests;

  private:
    sim::BmcModel model_;
};

class FruSimRig {
  public:
    explicit FruSimRig(std::vector<sim::FaultRule> faults = {}, bool ipmi10 = true) {
        if (!sim::makePreset("server", state))
            ADD_FAILURE() << "no server preset";
        bmc_ = std::make_unique<RecordingBmc>(state);
        machine_ = std::make_unique<sim::SimMachine>(state, *bmc_);
        run_.emplace(ConsolePlatform{keyboard, dos, env, machine_->clock()}, out);
        run_->bmcMachine.emplace(
            BmcPlatform{machine_->ports(), machine_->bios(), machine_->clock()});
        proto_.emplace(*run_);
        if (detectBmc(*run_) != ErrorCode::kSuccess)
            ADD_FAILURE() << "no BMC detected";
        run_->bmc.ipmi10Messaging = ipmi10;
        state.faults = std::move(faults);
        bmc_->requests.clear();
        console_.emplace(*run_);
        access_.emplace(*proto_, *console_);
    }

    RunContext& run() { return *run_; }
    FruDeviceAccess& access() { return *access_; }
    RecordingBmc& bmc() { return *bmc_; }
    double elapsedMs() const { return static_cast<double>(machine_->clock().nanos()) / 1e6; }

    sim::MachineState state;
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    StringSink out;

  private:
    std::unique_ptr<RecordingBmc> bmc_;
    std::unique_ptr<sim::SimMachine> machine_;
    std::optional<RunContext> run_;
    std::optional<CProto> proto_;
    std::optional<LibFunct> console_;
    std::optional<FruDeviceAccess> access_;
};

inline sim::FaultRule faultRule(sim::FaultKind kind, std::uint8_t netfn, std::uint8_t cmd,
                                Bytes prefix = {}, std::optional<std::uint32_t> times = {}) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.netfn = netfn;
    rule.cmd = cmd;
    rule.dataPrefix = std::move(prefix);
    rule.times = times;
    return rule;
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
