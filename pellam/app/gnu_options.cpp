#include "app/gnu_options.h"

#include "app/usage_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pellam {
namespace {

struct LongOption {
    std::string_view name;
    bool GnuOptions::*flag;
};

constexpr std::array kLongOptions{
    LongOption{"--help", &GnuOptions::help},
    LongOption{"--version", &GnuOptions::version},
    LongOption{"--quiet", &GnuOptions::quiet},
    LongOption{"--json", &GnuOptions::json},
};

constexpr std::string_view kGnuHelp = R"(Usage: pellam [--quiet] [DOS-STYLE OPTION]...
       pellam --json /D {FRU [ADDRESSES],SDR,SMB,TBL [START LENGTH]}
       pellam --help | --version
Programs and displays the FRU devices, the SDR repository and the mini-BMC
table of the board's management controller, driven by a configuration script
and description files.

)";

constexpr std::string_view kGnuOptions = R"(
Long options (anywhere on the command line):
  --quiet      no progress steps ("Reading FRU bytes", "Writing SDR Record")
  --json       /D FRU, /D SDR, /D SMB, /D TBL as JSON on standard output (SDR:
               one record a line); the rest of the run's text goes to standard
               error; not with /S, /P or /DMP
  --help       show this text and exit
  --version    show the version and exit

Exit codes: 0 success, 1 FRU data, 2 command line, 3 FRU area sizes,
4 configuration script, 5 BMC and device access, 6 SMBIOS, 7 verification,
8 description file format, 9 files, 10 already reported or the machine could
not be used; a script's ERRORLEVEL replaces them. See pellam(1).
)";

} // namespace

GnuOptions takeGnuOptions(std::span<const std::string> args) {
    GnuOptions options;
    for (const std::string& arg : args) {
        if (!arg.starts_with("--")) {
            options.rest.push_back(arg);
            continue;
        }
        const auto* known =
            std::find_if(kLongOptions.begin(), kLongOptions.end(),
                         [&arg](const LongOption& option) { return option.name == arg; });
        if (known != kLongOptions.end())
            options.*(known->flag) = true;
        else if (options.unknown.empty())
            options.unknown = arg;
    }
    return options;
}

std::string gnuHelpText() {
    return std::string(kGnuHelp) + usageText(InterfaceKind::Kcs) + std::string(kGnuOptions);
}

std::string versionText() {
    return "pellam (Pellam Load Utility) 6.7\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace pellam
