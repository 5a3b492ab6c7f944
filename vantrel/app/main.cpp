// The vantrel program: the machine comes from the platform layer (simulated
// by default, see BMC_PLATFORM), the rest is one run of the viewer.
#include "app/viewer_state.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "resources/language_path.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The exit code when the program cannot run at all or cannot keep what the
// run wrote to the simulated machine.
constexpr int kPlatformFailure = 10;

void writeOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void writeError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

bool writeStandardOutput(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// A terminal is cleared in light grey; a pipe or file gets no control codes.
void clearTerminal() {
    if (::isatty(STDOUT_FILENO))
        writeOut("\x1b[0m\x1b[H\x1b[2J");
}

std::string hostProgramDirectory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

} // namespace

int main(int argc, char** argv) {
    // A closed output or a file-size limit makes the write fail with its
    // error instead of ending the process: the run goes on, the board is
    // saved (or its save fails cleanly) and the exit code tells.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const platform::ProcessEnvironment env;
    std::string error;
    const auto session = platform::openPlatform(env, error);
    if (!session) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        return kPlatformFailure;
    }
    platform::Platform& machine = session->platform();
    const vantrel::ViewerHost host{
        .console = writeOut,
        .clearScreen = clearTerminal,
        .error = writeError,
        .standardOutput = writeStandardOutput,
        .programDirectory = vantrel::dosDirectoryOf(machine.dos, hostProgramDirectory())};
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int exitCode = vantrel::runViewer(machine, host, args);
    std::fflush(stdout);
    if (!session->finish(error)) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        if (exitCode == 0)
            exitCode = kPlatformFailure;
    }
    if (std::ferror(stdout) != 0) {
        std::fprintf(stderr, "vantrel: standard output: write failed\n");
        if (exitCode == 0)
            exitCode = kPlatformFailure;
    }
    return exitCode;
}
