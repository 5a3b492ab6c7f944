#pragma once

#include <span>
#include <string>
#include <vector>

namespace pellam {

// The GNU-style long options around the DOS-style command line. They may
// stand anywhere; every other argument is left for the DOS-style options.
struct GnuOptions {
    bool help = false;    // --help: the usage text, exit 0
    bool version = false; // --version: the version line, exit 0
    bool quiet = false;   // --quiet: no progress steps on the console
    bool compare = false; // --compare: /FRU and /SDR compare, nothing is written
    // --restore-fru FILE (or --restore-fru=FILE): /D FRU first writes the
    // saved image FILE back to the device it names, then shows it.
    std::string restoreFru;
    bool restoreFruMissing = false; // --restore-fru without its file
    bool json = false;              // --json: the displays, or a programming run's result, as JSON
    bool bmcInfo = false;           // --bmc-info: the controller's identity, nothing else
    std::string unknown;            // the first unknown "--" option, as typed
    std::vector<std::string> rest;
};

GnuOptions takeGnuOptions(std::span<const std::string> args);

// The modes --compare goes with: /FRU and /SDR (either switch character,
// any case). False when --compare stands without one of them.
bool compareHasMode(std::span<const std::string> rest);

// `pellam --help` and `pellam --version`, each ended by a line feed.
std::string gnuHelpText();
std::string versionText();

// --bmc-info stands alone: with --json and --quiet at most.
bool bmcInfoAlone(const GnuOptions& options);

// Exit code of an unknown long option: a command-line error.
inline constexpr int kBadLongOptionExit = 2;

} // namespace pellam
