#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The GNU-style long options around the DOS-style command line. They may
// stand anywhere; every other argument is left for the DOS-style options.
struct GnuOptions {
    bool help = false;        // --help: the usage text, exit 0
    bool version = false;     // --version: the version line, exit 0
    bool json = false;        // --json: /SAVE writes JSON Lines
    bool csv = false;         // --csv: /SAVE writes the table as CSV
    std::string_view unknown; // the first unknown "--" option, as typed
    std::vector<std::string_view> rest;
};

GnuOptions takeGnuOptions(std::span<const std::string_view> args);

// `vantrel --help` and `vantrel --version`, each ended by a line feed.
std::string gnuHelpText();
std::string versionText();

// Exit code of an unknown long option: as an unknown DOS-style option.
inline constexpr int kBadLongOptionExit = 5;

} // namespace vantrel
