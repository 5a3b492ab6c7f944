// The pellam program: the machine comes from the platform layer (simulated
// by default, see BMC_PLATFORM), the rest is one run of the utility.
#include "app/entry.h"
#include "app/gnu_options.h"
#include "app/script_services.h"
#include "bmc/cproto.h"
#include "core/output_sink.h"
#include "fru/cfru.h"
#include "ipmi/detect_bmc.h"
#include "mbmc/mbmc_access.h"
#include "mbmc/mbmc_sequences.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "probe/bmc_identity.h"
#include "sdr/sdr_display.h"
#include "sdr/sdr_file.h"
#include "smbios/smb_file.h"
#include "tables/tbl_file.h"

#include <csignal>
#include <cstdio>
#include <list>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// The exit code when the program cannot run at all or cannot keep what the
// run wrote to the simulated machine: the code of an already-reported failure.
constexpr int kPlatformFailure = 10;

constexpr const char* kNoLanSmbios =
    "/D SMB: the SMBIOS table lies in the board's memory and has no LAN form\n";
constexpr const char* kNoLanTable =
    "/D TBL: the mini-BMC's memory lies behind the board's SMBus and has no LAN form\n";

// The FRU target the command line describes, as a FRU object's only target.
void adoptCommandLineTarget(pellam::CFRU& fru, const pellam::FruTargetArgs& args) {
    pellam::FruTarget target = pellam::defaultFruTarget(fru.run());
    target.fileName = args.fileName;
    target.nvsType = pellam::nvsTypeFromName(args.nvsType);
    target.controller = args.controller;
    target.deviceId = args.deviceId;
    target.lun = args.lun;
    target.bus = args.bus;
    if (args.addresses[0] != 0)
        target.addresses = args.addresses;
    std::list<pellam::FruTarget> targets;
    targets.push_back(std::move(target));
    fru.adoptTargets(std::move(targets));
}

// Over the network the SMBIOS table (in the board's memory) and the mBMC's
// memory (behind the board's SMBus) are out of reach: those modes say so.
void refuseLocalOnly(pellam::ModeActions& actions, pellam::LibFunct& lib) {
    const auto refuse = [&lib](const char* line) {
        return [&lib, line](auto&&...) {
            lib.print(line);
            return pellam::ErrorCode::kAlreadyReported;
        };
    };
    actions.smbiosFromTable = refuse(kNoLanSmbios);
    actions.smbiosFromBios = refuse(kNoLanSmbios);
    actions.tableDisplay = refuse(kNoLanTable);
}

// The modes' work, wired to the run's console services and transport object
// (each made once per run by main).
pellam::ModeActions makeModeActions(platform::Platform& machine, pellam::LibFunct& lib,
                                    pellam::CProto& proto) {
    pellam::ModeActions actions;
    // A terminal in raw mode delivers Ctrl-C as a key already; this covers a
    // run with its input on a pipe.
    actions.ignoreBreak = [] { std::signal(SIGINT, SIG_IGN); };
    actions.detect = [&proto](pellam::RunContext&) { return pellam::detectBmc(proto); };
    actions.smbiosFromTable = [&machine, &lib](pellam::RunContext&) {
        return pellam::runSmbiosDisplay(lib, machine.memory, machine.bios,
                                        pellam::SmbiosSource::Table);
    };
    actions.smbiosFromBios = [&machine, &lib](pellam::RunContext&) {
        return pellam::runSmbiosDisplay(lib, machine.memory, machine.bios,
                                        pellam::SmbiosSource::Bios);
    };
    actions.showIdentity = [&lib, &proto](pellam::RunContext&) {
        return pellam::BmcIdentity(lib, proto).show();
    };
    actions.tableDisplay = [&lib, &proto](pellam::RunContext&, const pellam::TableWindow& window) {
        return pellam::displayMbmcMemory(lib, proto, window.start, window.length);
    };
    if (machine.ipmi != nullptr && machine.ipmi->overNetwork())
        refuseLocalOnly(actions, lib);
    actions.scriptRun = [&machine, &lib, &proto](pellam::RunContext&, std::string_view fileName) {
        return pellam::runScript(machine, lib, proto, fileName);
    };
    actions.sdrDisplay = [&lib, &proto](pellam::RunContext&, std::string_view saveName) {
        return pellam::runSdrDisplay(lib, proto, saveName);
    };
    actions.sdrProgram = [&lib, &proto](pellam::RunContext&, std::string_view fileName) {
        return pellam::runSdrProgramming(lib, proto, fileName);
    };
    actions.unlockedForSdr = [steps = pellam::mbmcSteps(proto, lib),
                              &lib](pellam::RunContext&,
                                    const std::function<pellam::ErrorCode()>& work) {
        return pellam::MbmcSequences(lib, steps, pellam::Failures::Reported).unlockedForSdr(work);
    };
    actions.fruDisplay = [&lib, &proto](pellam::RunContext&, const pellam::FruTargetArgs& args,
                                        std::string_view saveName) {
        pellam::CFRU fru(lib, proto);
        adoptCommandLineTarget(fru, args);
        if (!fru.run().settings.restoreFru.empty()) {
            if (const pellam::ErrorCode restored =
                    fru.RestoreFruBackup(fru.run().settings.restoreFru);
                restored != pellam::ErrorCode::kSuccess)
                return restored;
        }
        return fru.DisplayFru(saveName);
    };
    // The description file names the device; the command line's address,
    // when given, replaces its addresses.
    actions.fruProgram = [&lib, &proto](pellam::RunContext&, const pellam::FruTargetArgs& args,
                                        std::uint8_t address) {
        pellam::CFRU fru(lib, proto);
        pellam::FruTarget target = pellam::defaultFruTarget(fru.run());
        target.fileName = args.fileName;
        std::list<pellam::FruTarget> targets;
        targets.push_back(std::move(target));
        fru.adoptTargets(std::move(targets));
        return fru.ProgramFruFile(address);
    };
    return actions;
}

// --help and --version answer without the machine; an unknown long option
// is refused. Nothing when the run goes on.
std::optional<int> answerGnuOptions(const pellam::GnuOptions& options) {
    if (options.restoreFruMissing) {
        std::fprintf(stderr, "pellam: option '--restore-fru' requires a backup file\n"
                             "Try 'pellam --help' for more information.\n");
        return pellam::kBadLongOptionExit;
    }
    if (!options.unknown.empty()) {
        std::fprintf(stderr,
                     "pellam: unrecognized option '%s'\n"
                     "Try 'pellam --help' for more information.\n",
                     options.unknown.c_str());
        return pellam::kBadLongOptionExit;
    }
    if (options.bmcInfo && !options.help && !options.version && !pellam::bmcInfoAlone(options)) {
        std::fputs("pellam: --bmc-info goes with --json and --quiet only\n"
                   "Try 'pellam --help' for more information.\n",
                   stderr);
        return pellam::kBadLongOptionExit;
    }
    if (options.compare && !pellam::compareHasMode(options.rest)) {
        std::fputs("pellam: --compare goes with /FRU or /SDR\n"
                   "Try 'pellam --help' for more information.\n",
                   stderr);
        return pellam::kBadLongOptionExit;
    }
    if (!options.help && !options.version)
        return std::nullopt;
    const std::string text = options.help ? pellam::gnuHelpText() : pellam::versionText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : kPlatformFailure;
}

} // namespace

namespace {

// The program's work; memory that runs out before or after the run (the
// machine, the saving of the simulated board) throws out of it.
int runProgram(int argc, char** argv) {
    // A closed output or a file-size limit makes the write fail with its
    // error instead of ending the process: the run goes on, the board is
    // saved (or its save fails cleanly) and the exit code tells.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> allArgs(argv + (argc > 0 ? 1 : 0), argv + argc);
    const pellam::GnuOptions options = pellam::takeGnuOptions(allArgs);
    if (const auto early = answerGnuOptions(options))
        return *early;
    const platform::ProcessEnvironment env;
    std::string error;
    const auto session = platform::openPlatform(env, error);
    if (!session) {
        std::fprintf(stderr, "pellam: %s\n", error.c_str());
        return kPlatformFailure;
    }
    pellam::StdioSink out(stdout);
    pellam::StdioSink err(stderr);
    int exitCode = 0;
    {
        platform::Platform& machine = session->platform();
        // --json: standard output carries the JSON alone; the run's own
        // text (banner, progress, errors) goes to standard error.
        pellam::RunContext run(machine, options.json ? err : out, err);
        if (options.json)
            run.json = &out;
        run.settings.quiet = options.quiet;
        run.compareOnly = options.compare;
        run.settings.restoreFru = options.restoreFru;
        run.bmcMachine.emplace(
            pellam::BmcPlatform{machine.ports, machine.bios, machine.clock, machine.ipmi});
        pellam::LibFunct lib(run);
        pellam::CProto proto(run);
        const pellam::ModeActions actions = makeModeActions(machine, lib, proto);
        exitCode = options.bmcInfo ? pellam::runBmcInfo(lib, actions)
                                   : pellam::runPellam(lib, options.rest, actions);
    }
    out.flush();
    const bool saved = session->finish(error);
    if (!saved)
        std::fprintf(stderr, "pellam: %s\n", error.c_str());
    if (std::ferror(stdout) != 0) {
        std::fprintf(stderr, "pellam: standard output: write failed\n");
        exitCode = exitCode == 0 ? kPlatformFailure : exitCode;
    }
    if (!saved && exitCode == 0)
        exitCode = kPlatformFailure;
    return exitCode;
}

// Out of memory outside the run: the run's own message and exit code, as
// far as the little memory left allows, never an abort.
void sayInsufficientMemory() {
    const auto text = pellam::messageText(pellam::ErrorCode::kInsufficientMemory);
    std::fflush(stdout);
    std::fputs("Error, ", stdout);
    std::fwrite(text->data(), 1, text->size(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        sayInsufficientMemory();
        return pellam::processExitCode(pellam::ErrorCode::kInsufficientMemory, 0);
    }
}
