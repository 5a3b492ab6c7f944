#include "app/run_modes.h"

#include "app/usage_text.h"
#include "core/allocation_trace.h"
#include "core/run_log.h"
#include "core/scratch_buffer.h"
#include "script/changed_targets.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace pellam {
namespace {

struct Mode {
    RunContext& run;
    LibFunct& lib;
    const ModeActions& actions;
    const CommandLine& line;

    ErrorCode unavailable() {
        lib.print(kModeUnavailable);
        return ErrorCode::kAlreadyReported;
    }

    std::string_view saveName() const {
        return run.settings.save ? std::string_view(run.settings.saveFileName) : std::string_view();
    }

    // Runs `work` with the mode's run log open; a log that cannot be opened
    // ends the mode with its kind's code.
    template <class Work>
    ErrorCode withRunLog(RunLogKind kind, bool nullOnly, Work work) {
        const ErrorCode opened = nullOnly ? openNullRunLog(run, kind) : openRunLog(run, kind);
        if (opened != ErrorCode::kSuccess)
            return run.report(opened);
        ErrorCode result = work();
        if (!closeRunLog(run) && result == ErrorCode::kSuccess)
            result = run.report(ErrorCode::kRunLogWriteFailed);
        return result;
    }

    // The FRU target record of the FRU modes, traced with /MA.
    template <class Work>
    ErrorCode withFruTarget(Work work) {
        std::unique_ptr<FruTargetArgs> target;
        try {
            target = std::make_unique<FruTargetArgs>(line.fruTarget);
        } catch (const std::bad_alloc&) {
            return reportInsufficientMemory(run);
        }
        traceAllocation(run, sizeof(FruTargetArgs), target.get());
        const ErrorCode result = work(*target);
        traceRelease(run, sizeof(FruTargetArgs), target.get());
        return result;
    }

    ErrorCode none();
    ErrorCode help();
    ErrorCode smbios();
    ErrorCode errorList() { return run.errors.listAll(); }
    ErrorCode sdrDisplay();
    ErrorCode fruDisplay();
    ErrorCode unsupported();
    ErrorCode script();
    ErrorCode fruProgram();
    ErrorCode sdrProgram();
    ErrorCode sdrProgramSteps();
    ErrorCode tableDisplay();
};

using ModeHandler = ErrorCode (Mode::*)();

// Indexed by RunMode; the list's own length is checked against the modes, so
// a mode added to RunMode without a handler here does not compile.
constexpr auto kModes = std::to_array<ModeHandler>({
    &Mode::none,
    &Mode::help,
    &Mode::smbios,
    &Mode::errorList,
    &Mode::sdrDisplay,
    &Mode::fruDisplay,
    &Mode::unsupported,
    &Mode::script,
    &Mode::fruProgram,
    &Mode::sdrProgram,
    &Mode::tableDisplay,
});
static_assert(kModes.size() == kRunModeCount, "every run mode has a handler");

ErrorCode Mode::none() {
    const ErrorCode code = run.report(ErrorCode::kInvalidCommandLine);
    lib.print("\n" + usageText(run.bmc.interfaceKind) + "\n");
    return code;
}

// The three help texts, with the paging question between them.
ErrorCode Mode::help() {
    const InterfaceKind kind = run.bmc.interfaceKind;
    PageStatus status = run.settings.pause ? PageStatus::More : PageStatus::NonStop;
    lib.print(usageText(kind));
    status = lib.page(status);
    if (status == PageStatus::Stop)
        return ErrorCode::kSuccess;
    lib.print(fruDisplayHelpText(kind));
    if (lib.page(status) == PageStatus::Stop)
        return ErrorCode::kSuccess;
    lib.print(examplesText(kind));
    return ErrorCode::kSuccess;
}

// The SMBIOS table lookup needs a controller that reported IPMI 1.0 or later
// (new-format mode as detection left it); older boards go through the BIOS.
ErrorCode Mode::smbios() {
    const auto& display = run.bmc.newFormat ? actions.smbiosFromTable : actions.smbiosFromBios;
    if (!display)
        return unavailable();
    return withRunLog(RunLogKind::Smb, false, [&] { return display(run); });
}

ErrorCode Mode::sdrDisplay() {
    if (!actions.sdrDisplay)
        return unavailable();
    return withRunLog(RunLogKind::Sdr, false, [&] { return actions.sdrDisplay(run, saveName()); });
}

// Each device address of the target in turn, placed in the first slot; the
// first failure is the result.
ErrorCode Mode::fruDisplay() {
    if (!actions.fruDisplay)
        return unavailable();
    return withRunLog(RunLogKind::Fru, false, [&] {
        return withFruTarget([&](FruTargetArgs& target) {
            const std::array<std::uint8_t, 16> addresses = target.addresses;
            ErrorCode result = ErrorCode::kSuccess;
            for (std::size_t i = 0; i < addresses.size() && addresses[i] != 0; ++i) {
                target.addresses[0] = addresses[i];
                const ErrorCode shown = actions.fruDisplay(run, target, saveName());
                if (result == ErrorCode::kSuccess)
                    result = shown;
            }
            return result;
        });
    });
}

ErrorCode Mode::unsupported() {
    lib.print("Not Supported\n");
    return ErrorCode::kSuccess;
}

ErrorCode Mode::script() {
    if (!actions.scriptRun)
        return unavailable();
    return actions.scriptRun(run, line.fileName);
}

// The file once for each listed address (00h alone when none was given: the
// file's own address); every address is tried, and the first failure is
// the result: a device that was not programmed must not pass for one. When
// one of several failed, the run ends naming the devices it left written.
ErrorCode Mode::fruProgram() {
    if (!actions.fruProgram)
        return unavailable();
    return withRunLog(RunLogKind::Fru, false, [&] {
        return withFruTarget([&](FruTargetArgs& target) {
            target.fileName = line.fileName;
            const auto& list = line.fruAddresses;
            ErrorCode result = ErrorCode::kSuccess;
            std::size_t i = 0;
            do {
                const ErrorCode programmed = actions.fruProgram(run, target, list[i]);
                if (result == ErrorCode::kSuccess)
                    result = programmed;
            } while (++i < list.size() && list[i] != 0);
            if (result != ErrorCode::kSuccess && i > 1)
                sayChangedTargets(lib);
            if (result == ErrorCode::kSuccess && run.programmed)
                result = lib.say(kProgrammingComplete);
            return result;
        });
    });
}

ErrorCode Mode::sdrProgram() {
    const bool mbmc = run.bmc.interfaceKind == InterfaceKind::Mbmc;
    if (!actions.sdrProgram || (mbmc && !actions.unlockedForSdr))
        return unavailable();
    return withRunLog(RunLogKind::Sdr, false, [&] {
        const ErrorCode result = sdrProgramSteps();
        if (result == ErrorCode::kSuccess && run.programmed)
            lib.print(kProgrammingComplete);
        return result;
    });
}

// The mBMC keeps its repository locked: the programming runs with its
// protection opened around it.
ErrorCode Mode::sdrProgramSteps() {
    const auto program = [&] { return actions.sdrProgram(run, line.fileName); };
    return actions.unlockedForSdr ? actions.unlockedForSdr(run, program) : program();
}

ErrorCode Mode::tableDisplay() {
    if (!actions.tableDisplay)
        return unavailable();
    return withRunLog(RunLogKind::Tbl, true, [&] { return actions.tableDisplay(run, line.table); });
}

} // namespace

ErrorCode runMode(RunContext& run, LibFunct& lib, const ModeActions& actions,
                  const CommandLine& line) {
    Mode mode{run, lib, actions, line};
    return (mode.*kModes[static_cast<std::size_t>(line.mode)])();
}

} // namespace pellam
