#pragma once

// PROBE lines run against the simulated board: the program's transport,
// SMBIOS access and FRU device access over a preset (or a hand-made state),
// with every request the BMC receives recorded.

#include "../pellam_fru/fru_sim_rig.h"
#include "ipmi/detect_bmc.h"
#include "script/platform_probe.h"
#include "smbios/smb_file.h"

#include <string>
#include <vector>

namespace pellam::test {

// What one PROBE line left behind.
struct ProbeOutcome {
    ErrorCode code = ErrorCode::kSuccess;
    ProbeResult result = ProbeResult::None;
    std::vector<std::string> flags; // the flags it added
    std::string out;                // what it printed
};

class ProbeRig {
  public:
    // `faults` act after the start-up detection; without `detect` the run
    // starts as if no BMC had been looked for.
    explicit ProbeRig(std::string_view preset, std::vector<sim::FaultRule> faults = {},
                      bool detect = true) {
        if (!sim::makePreset(preset, state))
            ADD_FAILURE() << "no preset " << preset;
        start(std::move(faults), detect);
    }
    explicit ProbeRig(sim::MachineState made) : state(std::move(made)) { start({}, true); }

    ProbeOutcome probe(std::vector<std::string> arguments) {
        ScriptLine line;
        line.code = CommandCode::Probe;
        line.word = "PROBE";
        line.arguments = std::move(arguments);
        ScriptHooks hooks;
        ScriptWork work;
        ScriptInterpreter script(*lib_, hooks, std::span<const ScriptLine>(&line, 1), work);
        const std::size_t printed = out.text().size();
        ProbeOutcome outcome;
        outcome.code = probe_->run(script, line);
        outcome.result = script.probeResult();
        outcome.flags = script.flags().names();
        outcome.out = out.text().substr(printed);
        return outcome;
    }

    RunContext& run() { return *run_; }
    RecordingBmc& bmc() { return *bmc_; }
    double elapsedMs() const { return static_cast<double>(machine_->clock().nanos()) / 1e6; }

    sim::MachineState state;
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    StringSink out;

  private:
    void start(std::vector<sim::FaultRule> faults, bool detect) {
        bmc_ = std::make_unique<RecordingBmc>(state);
        machine_ = std::make_unique<sim::SimMachine>(state, *bmc_);
        run_.emplace(ConsolePlatform{keyboard, dos, env, machine_->clock()}, out);
        run_->bmcMachine.emplace(
            BmcPlatform{machine_->ports(), machine_->bios(), machine_->clock()});
        lib_.emplace(*run_);
        proto_.emplace(*run_);
        if (detect && detectBmc(*run_) != ErrorCode::kSuccess)
            ADD_FAILURE() << "no BMC detected";
        state.faults = std::move(faults);
        bmc_->requests.clear();
        smbios_.emplace(*lib_, machine_->memory(), machine_->bios());
        fru_.emplace(*proto_, *lib_);
        probe_.emplace(*lib_, *proto_, *smbios_, *fru_);
    }

    std::unique_ptr<RecordingBmc> bmc_;
    std::unique_ptr<sim::SimMachine> machine_;
    std::optional<RunContext> run_;
    std::optional<LibFunct> lib_;
    std::optional<CProto> proto_;
    std::optional<SMBFile> smbios_;
    std::optional<FruDeviceAccess> fru_;
    std::optional<PlatformProbe> probe_;
};

inline const std::string kWipe = "\r" + std::string(54, ' ') + "\r";

} // namespace pellam::test
