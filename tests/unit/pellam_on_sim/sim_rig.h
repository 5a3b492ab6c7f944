#pragma once

// The utility's transport driving the real simulated machine: a preset (or a
// hand-made state), the BMC model behind it and the simulated PC's ports,
// PCI BIOS and virtual clock, wired the way the program wires them.

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "core/output_sink.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;

class SimRig {
  public:
    explicit SimRig(std::string_view preset, std::vector<sim::FaultRule> faults = {}) {
        if (!sim::makePreset(preset, state))
            ADD_FAILURE() << "unknown preset " << preset;
        state.faults = std::move(faults);
        start();
    }
    explicit SimRig(sim::MachineState made) : state(std::move(made)) { start(); }

    RunContext& run() { return *run_; }
    // The run's console services and transport object.
    LibFunct& lib() { return *lib_; }
    CProto& proto() { return *proto_; }
    sim::SimMachine& machine() { return *machine_; }
    // Virtual time since the rig was built, in milliseconds.
    double elapsedMs() const { return static_cast<double>(machine_->clock().nanos()) / 1e6; }

    sim::MachineState state;
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    StringSink out;

  private:
    void start() {
        bmc_ = std::make_unique<sim::BmcModel>(state);
        machine_ = std::make_unique<sim::SimMachine>(state, *bmc_);
        run_.emplace(ConsolePlatform{keyboard, dos, env, machine_->clock()}, out);
        run_->bmcMachine.emplace(
            BmcPlatform{machine_->ports(), machine_->bios(), machine_->clock()});
        lib_.emplace(*run_);
        proto_.emplace(*run_);
    }

    std::unique_ptr<sim::BmcModel> bmc_;
    std::unique_ptr<sim::SimMachine> machine_;
    std::optional<RunContext> run_;
    std::optional<LibFunct> lib_;
    std::optional<CProto> proto_;
};

// Sends one request through a fresh transport object; the response bytes.
struct Exchange {
    ErrorCode result;
    Bytes response;
};

inline Exchange send(RunContext& run, const Bytes& request) {
    CProto proto(run);
    Bytes buffer(kMessageBufferSize, 0);
    std::uint16_t length = 0;
    const ErrorCode result = proto.sendRequest(request, buffer, length);
    buffer.resize(length);
    return {result, buffer};
}

inline const Bytes kGetDeviceId = {0x18, 0x01};

// A fault rule of `kind` for requests of that NetFn and command (any when absent).
inline sim::FaultRule fault(sim::FaultKind kind, std::optional<std::uint8_t> netfn = {},
                            std::optional<std::uint8_t> cmd = {}) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.netfn = netfn;
    rule.cmd = cmd;
    return rule;
}

} // namespace pellam::test
