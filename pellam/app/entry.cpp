#include "app/entry.h"

#include "app/command_line.h"
#include "app/run_modes.h"
#include "app/usage_text.h"
#include "console/lib_funct.h"
#include "core/json_output.h"
#include "core/run_record_json.h"
#include "core/scratch_buffer.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace pellam {
namespace {

// The banner, the pending code's message (kAlreadyReported was reported already), and
// the usage text.
void refuseCommandLine(RunContext& run, LibFunct& lib, ErrorCode pending) {
    if (pending != ErrorCode::kAlreadyReported)
        run.report(pending);
    lib.print("\n" + usageText(run.bmc.interfaceKind) + "\n");
}

constexpr std::string_view kJsonRefused =
    "pellam: --json goes with /D FRU, /D SDR, /D SMB, /D TBL, /FRU, /SDR and /CFG only, without "
    "/S, /P and /DMP\n";

// The programming modes: under --json they end with the run's result object.
constexpr std::array kProgrammingModes = {RunMode::FruProgram, RunMode::SdrProgram,
                                          RunMode::ScriptRun};

bool programming(RunMode mode) {
    return std::find(kProgrammingModes.begin(), kProgrammingModes.end(), mode) !=
           kProgrammingModes.end();
}

// --json turns a display into JSON and gives a programming run a result
// object; any other run (or one that would save a file or page its display)
// is refused before it starts.
bool jsonFits(const RunContext& run, const CommandLine& line) {
    static constexpr std::array kJsonModes = {RunMode::FruDisplay, RunMode::SdrDisplay,
                                              RunMode::SmbiosDisplay, RunMode::TableDisplay};
    const bool display =
        std::find(kJsonModes.begin(), kJsonModes.end(), line.mode) != kJsonModes.end();
    return (display || programming(line.mode)) && !run.settings.save && !run.settings.pause &&
           !run.settings.dump;
}

ErrorCode detectAtStart(RunContext& run, LibFunct& lib, const ModeActions& actions) {
    if (!actions.detect) {
        lib.print("BMC detection not available in this build\n");
        return ErrorCode::kBmcNotDetected;
    }
    return actions.detect(run) == ErrorCode::kSuccess ? ErrorCode::kSuccess
                                                      : ErrorCode::kBmcNotDetected;
}

ErrorCode examineAndRun(RunContext& run, LibFunct& lib, std::span<const std::string> args,
                        const ModeActions& actions, ErrorCode pending) {
    if (args.empty() && run.json == nullptr) {
        // No arguments: the usage text, and no message even when no
        // controller answered (the exit code still says so).
        lib.print(std::string(kBanner) + "\n" + usageText(run.bmc.interfaceKind) + "\n");
        return pending;
    }
    // From here on the run must not be cut short by Ctrl-C.
    if (actions.ignoreBreak)
        actions.ignoreBreak();
    CommandLine line;
    if (pending == ErrorCode::kSuccess)
        pending = examineOptions(run, lib, actions, args, line);
    if (pending == ErrorCode::kSuccess && run.json != nullptr && !jsonFits(run, line)) {
        lib.print(kJsonRefused);
        pending = ErrorCode::kInvalidCommandLine;
    }
    lib.print(kBanner);
    if (pending != ErrorCode::kSuccess) {
        refuseCommandLine(run, lib, pending);
        return pending;
    }
    const ErrorCode result = runMode(run, lib, actions, line);
    if (run.json != nullptr && programming(line.mode))
        writeJsonLine(run,
                      runRecordJson(run.record, result, processExitCode(result, run.exitOverride),
                                    run.compareOnly));
    return result;
}

} // namespace

int runPellam(LibFunct& lib, std::span<const std::string> args, const ModeActions& actions) {
    RunContext& run = lib.run();
    if (!allocateScratch(run))
        return processExitCode(reportInsufficientMemory(run), run.exitOverride);
    // Memory that runs out anywhere in the run ends it with its own message
    // and code, never with the process aborted.
    try {
        const ErrorCode detected = detectAtStart(run, lib, actions);
        const ErrorCode result = examineAndRun(run, lib, args, actions, detected);
        releaseScratch(run);
        return processExitCode(result, run.exitOverride);
    } catch (const std::bad_alloc&) {
        return processExitCode(reportInsufficientMemory(run), run.exitOverride);
    }
}

int runBmcInfo(LibFunct& lib, const ModeActions& actions) {
    RunContext& run = lib.run();
    if (!allocateScratch(run))
        return processExitCode(reportInsufficientMemory(run), run.exitOverride);
    try {
        ErrorCode result = detectAtStart(run, lib, actions);
        if (result != ErrorCode::kSuccess)
            result = run.report(result);
        else if (!actions.showIdentity)
            result = run.report(ErrorCode::kBmcNotDetected);
        else
            result = actions.showIdentity(run);
        releaseScratch(run);
        return processExitCode(result, run.exitOverride);
    } catch (const std::bad_alloc&) {
        return processExitCode(reportInsufficientMemory(run), run.exitOverride);
    }
}

} // namespace pellam
