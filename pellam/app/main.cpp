// The pellam program: the machine comes from the platform layer (simulated
// by default, see BMC_PLATFORM), the rest is one run of the utility.
#include "app/entry.h"
#include "bmc/cproto.h"
#include "core/output_sink.h"
#include "mbmc/mbmc_access.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "script/cfg_file.h"
#include "sdr/sdr_display.h"
#include "sdr/sdr_file.h"
#include "smbios/smb_file.h"
#include "tables/tbl_file.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The exit code when the program cannot run at all or cannot keep what the
// run wrote to the simulated machine: the code of an already-reported failure.
constexpr int kPlatformFailure = 10;

// The modes' work, wired to the run's console services and transport object
// (each made once per run by main).
pellam::ModeActions makeModeActions(platform::Platform& machine, pellam::LibFunct& lib,
                                    pellam::CProto& proto) {
    pellam::ModeActions actions;
    // A terminal in raw mode delivers Ctrl-C as a key already; this covers a
    // run with its input on a pipe.
    actions.ignoreBreak = [] { std::signal(SIGINT, SIG_IGN); };
    actions.detect = [](pellam::RunContext& run) { return pellam::detectBmc(run); };
    actions.smbiosFromTable = [&machine, &lib](pellam::RunContext&) {
        return pellam::SMBFile(lib, machine.memory, machine.bios).displaySmbiosFromTable();
    };
    actions.smbiosFromBios = [&machine, &lib](pellam::RunContext&) {
        return pellam::SMBFile(lib, machine.memory, machine.bios).displaySmbiosFromBios();
    };
    actions.tableDisplay = [&lib, &proto](pellam::RunContext&, const pellam::TableWindow& window) {
        return pellam::displayMbmcMemory(lib, proto, window.start, window.length);
    };
    actions.scriptRun = [&lib](pellam::RunContext&, std::string_view fileName) {
        pellam::ScriptHooks hooks;
        hooks.detect = [](pellam::RunContext& again) { return pellam::detectBmc(again); };
        return pellam::runConfigurationScript(lib, fileName, hooks);
    };
    actions.sdrDisplay = [&lib, &proto](pellam::RunContext&, std::string_view saveName) {
        return pellam::runSdrDisplay(lib, proto, saveName);
    };
    actions.sdrProgram = [&lib, &proto](pellam::RunContext&, std::string_view fileName) {
        return pellam::runSdrProgramming(lib, proto, fileName);
    };
    // The mBMC services leave their failures to the caller to report.
    const auto reported = [](pellam::RunContext& run, pellam::ErrorCode code) {
        return code == pellam::ErrorCode::kSuccess ? code : run.report(code);
    };
    actions.mbmcUnlock = [reported](pellam::RunContext& run) {
        return reported(run, pellam::unlockMbmc(run));
    };
    actions.mbmcOption = [reported](pellam::RunContext& run, bool on) {
        return reported(run, pellam::setMbmcOption(run, on));
    };
    actions.mbmcRelock = [reported](pellam::RunContext& run) {
        return reported(run, pellam::relockMbmc(run));
    };
    // Still to come: fruDisplay, tableDisplay, fruProgram.
    return actions;
}

} // namespace

int main(int argc, char** argv) {
    const platform::ProcessEnvironment env;
    std::string error;
    const auto session = platform::openPlatform(env, error);
    if (!session) {
        std::fprintf(stderr, "pellam: %s\n", error.c_str());
        return kPlatformFailure;
    }
    pellam::StdioSink out(stdout);
    int exitCode = 0;
    {
        platform::Platform& machine = session->platform();
        pellam::RunContext run(machine, out);
        run.bmcMachine.emplace(pellam::BmcPlatform{machine.ports, machine.bios, machine.clock});
        pellam::LibFunct lib(run);
        pellam::CProto proto(run);
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        exitCode = pellam::runPellam(lib, args, makeModeActions(machine, lib, proto));
    }
    out.flush();
    if (!session->finish(error)) {
        std::fprintf(stderr, "pellam: %s\n", error.c_str());
        if (exitCode == 0)
            exitCode = kPlatformFailure;
    }
    return exitCode;
}
