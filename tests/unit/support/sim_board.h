#pragma once

// The program's run on the simulated board: a preset (or a hand-made state),
// the BMC model behind a recorder, the simulated PC's ports, PCI BIOS and
// virtual clock, wired the way the program wires them, with the run's
// console services and transport object.

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "core/output_sink.h"
#include "ipmi/detect_bmc.h"
#include "recording_bmc.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;
using sim_test::RecordingBmc;

// Passes port accesses to the machine and keeps the SMBus block writes the
// host controller was given: host command, then the block data bytes.
class RecordingPorts final : public platform::Ports {
  public:
    RecordingPorts(platform::Ports& ports, std::uint16_t smbusBase)
        : ports_(ports), smbusBase_(smbusBase) {}
    std::uint8_t in8(std::uint16_t port) override { return ports_.in8(port); }
    void out8(std::uint16_t port, std::uint8_t value) override {
        constexpr std::uint16_t kHostCommand = 3;
        constexpr std::uint16_t kBlockData = 7;
        if (smbusBase_ != 0 && port == smbusBase_ + kHostCommand)
            smbusWrites.push_back({value});
        else if (smbusBase_ != 0 && port == smbusBase_ + kBlockData && !smbusWrites.empty())
            smbusWrites.back().push_back(value);
        ports_.out8(port, value);
    }
    std::uint32_t in32(std::uint16_t port) override { return ports_.in32(port); }
    void out32(std::uint16_t port, std::uint32_t value) override { ports_.out32(port, value); }

    std::vector<Bytes> smbusWrites;

  private:
    platform::Ports& ports_;
    std::uint16_t smbusBase_;
};

class SimBoard {
  public:
    // `faults` act from the start, detection included.
    explicit SimBoard(std::string_view preset, std::vector<sim::FaultRule> faults = {}) {
        if (!sim::makePreset(preset, state))
            ADD_FAILURE() << "unknown preset " << preset;
        state.faults = std::move(faults);
    }
    explicit SimBoard(sim::MachineState made) : state(std::move(made)) {}
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // Builds the machine from `state`. With `detect` the controller is
    // looked for as the program does at its start, and the recording
    // starts after that.
    void start(bool detect = true) {
        bmc_ = std::make_unique<RecordingBmc>(state);
        machine_ = std::make_unique<sim::SimMachine>(state, *bmc_);
        run_.emplace(ConsolePlatform{keyboard, dos, env, machine_->clock()}, out);
        ports_ = std::make_unique<RecordingPorts>(machine_->ports(), machine_->smbusBase());
        run_->bmcMachine.emplace(BmcPlatform{*ports_, machine_->bios(), machine_->clock()});
        lib_.emplace(*run_);
        proto_.emplace(*run_);
        if (detect && detectBmc(*proto_) != ErrorCode::kSuccess)
            ADD_FAILURE() << "no BMC detected";
        bmc_->forget();
        ports_->smbusWrites.clear();
    }
    // Fault rules from now on, in place of the machine's.
    void arm(std::vector<sim::FaultRule> faults) { state.faults = std::move(faults); }

    RunContext& run() { return *run_; }
    // The run's console services and transport object.
    LibFunct& lib() { return *lib_; }
    CProto& proto() { return *proto_; }
    RecordingBmc& bmc() { return *bmc_; }
    RecordingPorts& ports() { return *ports_; }
    sim::SimMachine& machine() { return *machine_; }
    // Virtual time since the machine was built, in milliseconds.
    double elapsedMs() const { return static_cast<double>(machine_->clock().nanos()) / 1e6; }

    sim::MachineState state;
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    StringSink out;

  private:
    std::unique_ptr<RecordingBmc> bmc_;
    std::unique_ptr<sim::SimMachine> machine_;
    std::unique_ptr<RecordingPorts> ports_;
    std::optional<RunContext> run_;
    std::optional<LibFunct> lib_;
    std::optional<CProto> proto_;
};

// A fault rule of `kind` for requests of that NetFn and command (any when
// absent) whose data start with `prefix`, acting `times` times (always when
// absent).
inline sim::FaultRule fault(sim::FaultKind kind, std::optional<std::uint8_t> netfn = {},
                            std::optional<std::uint8_t> cmd = {}, Bytes prefix = {},
                            std::optional<std::uint32_t> times = {}) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.netfn = netfn;
    rule.cmd = cmd;
    rule.dataPrefix = std::move(prefix);
    rule.times = times;
    return rule;
}

} // namespace pellam::test
