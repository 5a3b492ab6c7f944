#pragma once

// PROBE lines run against the simulated board: the program's transport,
// SMBIOS access and FRU device access over a preset (or a hand-made state),
// with every request the BMC receives recorded. Each line goes through the
// script as the run wires it: the command's argument rule, then the probe.

#include "../pellam_fru/fru_sim_rig.h"
#include "app/script_services.h"
#include "probe/platform_probe.h"
#include "script/interpreter.h"
#include "smbios/smb_file.h"

#include <optional>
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

class ProbeRig : public SimBoard {
  public:
    // `faults` act after the start-up detection; without `detect` the run
    // starts as if no BMC had been looked for.
    explicit ProbeRig(std::string_view preset, std::vector<sim::FaultRule> faults = {},
                      bool detect = true)
        : SimBoard(preset) {
        begin(std::move(faults), detect);
    }
    explicit ProbeRig(sim::MachineState made) : SimBoard(std::move(made)) { begin({}, true); }

    ProbeOutcome probe(std::vector<std::string> arguments) {
        ScriptLine line;
        line.code = CommandCode::Probe;
        line.word = "PROBE";
        line.arguments = std::move(arguments);
        ScriptHooks hooks;
        hooks.probe = probeHook(*probe_);
        ScriptWork work;
        ScriptInterpreter script(lib(), hooks, std::span<const ScriptLine>(&line, 1), work);
        const std::size_t printed = out.text().size();
        ProbeOutcome outcome;
        outcome.code = script.interpret();
        outcome.result = script.probeResult();
        outcome.flags = script.flags().names();
        outcome.out = out.text().substr(printed);
        return outcome;
    }

  private:
    void begin(std::vector<sim::FaultRule> faults, bool detect) {
        start(detect);
        arm(std::move(faults));
        smbios_.emplace(lib(), machine().memory(), machine().bios());
        fru_.emplace(proto(), lib());
        probe_.emplace(lib(), proto(), *smbios_, *fru_);
    }

    std::optional<SMBFile> smbios_;
    std::optional<FruDeviceAccess> fru_;
    std::optional<PlatformProbe> probe_;
};

inline const std::string kWipe = "\r" + std::string(54, ' ') + "\r";

} // namespace pellam::test
