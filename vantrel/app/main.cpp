// The vantrel program: the machine comes from the platform layer (simulated
// by default, see BMC_PLATFORM), the rest is one run of the viewer.
#include "app/gnu_options.h"
#include "app/viewer_state.h"
#include "common/cp437.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "resources/language_path.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <langinfo.h>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The exit code when the program cannot run at all or cannot keep what the
// run wrote to the simulated machine.
constexpr int kPlatformFailure = 10;
// The full-screen viewer refused on a dumb terminal: as a terminal too small.
constexpr int kDumbTerminalExit = 7;

// The language files' texts are CP437. Under a UTF-8 locale the console gets
// them as UTF-8; any other locale gets the bytes as they are.
bool utf8Console = false;

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

void writeText(std::FILE* stream, std::string_view text) {
    const std::string converted = utf8Console ? common::cp437TextToUtf8(text) : std::string(text);
    std::fwrite(converted.data(), 1, converted.size(), stream);
    std::fflush(stream);
}

void writeOut(std::string_view text) {
    writeText(stdout, text);
}

void writeError(std::string_view text) {
    writeText(stderr, text);
}

// "/save -": the saved file's bytes as they are, whatever the locale. Each
// piece is flushed, so that a save-and-clear clears only after the whole
// file has left the program.
bool writeStandardOutput(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// A terminal that cannot place the cursor (TERM unset, empty or "dumb").
bool dumbTerminal(const platform::Environment& env) {
    const std::string term = env.get("TERM").value_or("");
    return term.empty() || term == "dumb";
}

bool plainOutput = false; // standard output is no terminal, or a dumb one

// A terminal is cleared in light grey; a pipe, a file or a dumb terminal
// gets no control codes.
void clearTerminal() {
    if (!plainOutput)
        writeOut("\x1b[0m\x1b[H\x1b[2J");
}

// The full-screen viewer on a terminal that cannot show it: refused, with
// the way out.
bool refuseDumbTerminal(const platform::Environment& env, bool interactive) {
    if (!interactive || !::isatty(STDOUT_FILENO) || !dumbTerminal(env) ||
        env.get("BMC_SCREEN").value_or("") == "headless")
        return false;
    writeError("vantrel: the full-screen viewer needs a terminal that can place the cursor "
               "(TERM is dumb or unset); /SAVE FILE and /CLEAR work on any terminal\n");
    return true;
}

// Where the language files are: beside the program (a build's bin/), else
// the installed data directory ../share/vantrel beside the program's bin/.
std::string languageDirectory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path beside = self.parent_path();
    const std::filesystem::path installed = beside.parent_path() / "share" / "vantrel";
    if (!std::filesystem::exists(beside / "vivurir.str", error) &&
        std::filesystem::is_directory(installed, error))
        return installed.string();
    return beside.string();
}

// --help and --version answer without the machine; an unknown long option
// is refused. Nothing when the run goes on.
std::optional<int> answerGnuOptions(const vantrel::GnuOptions& options) {
    if (!options.unknown.empty()) {
        const std::string text = "vantrel: unrecognized option '" + std::string(options.unknown) +
                                 "'\nTry 'vantrel --help' for more information.\n";
        writeError(text);
        return vantrel::kBadLongOptionExit;
    }
    if (options.json && options.csv) {
        writeError("vantrel: --json and --csv do not go together\n"
                   "Try 'vantrel --help' for more information.\n");
        return vantrel::kBadLongOptionExit;
    }
    // Without arguments the run would be the full-screen viewer: refused
    // before the machine is opened or the terminal looked at.
    if ((options.json || options.csv) && !options.help && !options.version &&
        options.rest.empty()) {
        writeError("vantrel: --json and --csv go with /SAVE FILE only\n");
        return vantrel::kBadLongOptionExit;
    }
    if (!options.help && !options.version)
        return std::nullopt;
    writeOut(options.help ? vantrel::gnuHelpText() : vantrel::versionText());
    return std::ferror(stdout) == 0 ? 0 : kPlatformFailure;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> allArgs(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vantrel::GnuOptions options = vantrel::takeGnuOptions(allArgs);
    if (const auto early = answerGnuOptions(options))
        return *early;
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
    utf8Console = localeIsUtf8();
    plainOutput = ::isatty(STDOUT_FILENO) == 0 || dumbTerminal(env);
    if (refuseDumbTerminal(env, options.rest.empty())) {
        session->finish(error);
        return kDumbTerminalExit;
    }
    platform::Platform& machine = session->platform();
    const vantrel::ViewerHost host{.console = writeOut,
                                   .clearScreen = clearTerminal,
                                   .error = writeError,
                                   .standardOutput = writeStandardOutput,
                                   .format = options.json  ? vantrel::SaveFormat::kJson
                                             : options.csv ? vantrel::SaveFormat::kCsv
                                                           : vantrel::SaveFormat::kText,
                                   .programDirectory =
                                       vantrel::dosDirectoryOf(machine.dos, languageDirectory())};
    int exitCode = vantrel::runViewer(machine, host, options.rest);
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
