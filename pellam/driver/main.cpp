// The pellam program: the machine comes from the platform layer (simulated
// by default, see BMC_PLATFORM), the rest is one run of the utility.
#include "driver/entry.h"
#include "driver/output_sink.h"
#include "platform/environment.h"
#include "platform/platform.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The exit code when the program cannot run at all or cannot keep what the
// run wrote to the simulated machine: the code of an already-reported failure.
constexpr int kPlatformFailure = 10;

pellam::ModeActions makeModeActions() {
    pellam::ModeActions actions;
    // A terminal in raw mode delivers Ctrl-C as a key already; this covers a
    // run with its input on a pipe.
    actions.ignoreBreak = [] { std::signal(SIGINT, SIG_IGN); };
    // The subsystems hook their operations in here as they are built:
    // detect, smbiosFromTable, smbiosFromBios, sdrDisplay, fruDisplay,
    // tableDisplay, scriptRun, fruProgram, sdrProgram, mbmcUnlock,
    // mbmcOption, mbmcRelock.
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
        pellam::RunContext run(session->platform(), out);
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        exitCode = pellam::runPellam(run, args, makeModeActions());
    }
    out.flush();
    if (!session->finish(error)) {
        std::fprintf(stderr, "pellam: %s\n", error.c_str());
        if (exitCode == 0)
            exitCode = kPlatformFailure;
    }
    return exitCode;
}
