/*
 * Separates the GNU-style "--" long options from the DOS-style arguments and supplies the texts
 * for --help and --version. takeGnuOptions walks the arguments once, setting GnuOptions flags
 * through a table of member pointers and keeping every argument that does not start with "--" in
 * rest, in its original order. bmcInfoAlone and compareHasMode then judge the collected result.
 * The help text joins a fixed head, the usage text and the long-option list.
 */
#include "app/gnu_options.h"

#include "app/usage_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace pellam {
namespace {

struct LongOption {
    std::string_view name;
    // A pointer to the flag member lets one loop set any flag, so a new plain option needs only a
    // field and a row here.
    bool GnuOptions::*flag;
};

constexpr std::array kLongOptions{
    LongOption{"--help", &GnuOptions::help},        // the usage text
    LongOption{"--version", &GnuOptions::version},  // the version line
    LongOption{"--quiet", &GnuOptions::quiet},      // no progress steps
    LongOption{"--compare", &GnuOptions::compare},  // /FRU and /SDR write nothing
    LongOption{"--json", &GnuOptions::json},        // JSON on standard output
    LongOption{"--bmc-info", &GnuOptions::bmcInfo}, // the controller's identity
};

constexpr std::string_view kGnuHelp = R"(Usage: pellam [--quiet] [--compare] [DOS-STYLE OPTION]...
       pellam --restore-fru BACKUP /D FRU [DEVICE]...
       pellam --json /D {FRU [ADDRESSES],SDR,SMB,TBL [START LENGTH]}
       pellam --json [--compare] {/FRU,/SDR,/CFG} FILE
       pellam [--json] --bmc-info
       pellam --help | --version
Programs and displays the FRU devices, the SDR repository and the mini-BMC
table of the board's management controller, driven by a configuration script
and description files.

)";

constexpr std::string_view kGnuOptions = R"(
Long options (anywhere on the command line):
  --quiet      no progress steps ("Reading FRU bytes", "Writing SDR Record")
  --compare    with /FRU or /SDR: compare the device with the file, write
               nothing (exit 0 when they agree, 7 when they differ)
  --restore-fru BACKUP
               with /D FRU: write a FRU backup image (FRU-*.BIN, saved before
               every FRU write) back to the device from offset 0, read it
               back, then show the device
  --json       /D FRU, /D SDR, /D SMB, /D TBL as JSON on standard output (SDR:
               one record a line); /FRU, /SDR, /CFG end with one result object
               (targets, what was written, backups); the rest of the run's
               text goes to standard error; not with /S, /P or /DMP
  --bmc-info   show the controller's identity (Get Device ID: device and
               firmware revision, IPMI version, manufacturer and product ID,
               what it supports) and exit; with --json as one JSON object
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
    constexpr std::string_view kRestore = "--restore-fru";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only a double dash counts here; "-" or "-X" goes on to rest as a DOS-style option.
        if (!arg.starts_with("--")) {
            options.rest.push_back(arg);
            continue;
        }
        // The "=" prefix test keeps a name such as "--restore-frux" from matching; it falls
        // through to the unknown option.
        if (arg == kRestore || arg.starts_with(std::string(kRestore) + "=")) {
            // For "--restore-fru=a.bin" (19 characters against 13), substr(14) gives "a.bin".
            // Otherwise the next argument is taken whatever it looks like, and ++i keeps it out of
            // rest.
            if (arg.size() > kRestore.size())
                options.restoreFru = arg.substr(kRestore.size() + 1);
            else if (i + 1 < args.size())
                options.restoreFru = args[++i];
            // This is true when no argument follows or when "--restore-fru=" has an empty value. A
            // later --restore-fru replaces both fields.
            options.restoreFruMissing = options.restoreFru.empty();
            continue;
        }
        const auto* known =
            std::find_if(kLongOptions.begin(), kLongOptions.end(),
                         [&arg](const LongOption& option) { return option.name == arg; });
        // Repeating a known option changes nothing. Only the first unknown option is kept for the
        // message, and later ones are dropped.
        if (known != kLongOptions.end())
            options.*(known->flag) = true;
        else if (options.unknown.empty())
            options.unknown = arg;
    }
    return options;
}

bool bmcInfoAlone(const GnuOptions& options) {
    // json and quiet are not tested, so they may go with --bmc-info; help and version are weighed
    // by the caller.
    return options.rest.empty() && !options.compare && options.restoreFru.empty();
}

bool compareHasMode(std::span<const std::string> rest) {
    constexpr std::array<std::string_view, 2> kModes{"FRU", "SDR"};
    return std::any_of(rest.begin(), rest.end(), [&](const std::string& arg) {
        // Size 4 means a switch plus exactly three letters, so "/FRU" and "-sdr" match but "/FRUX"
        // does not.
        if (arg.size() != 4 || (arg[0] != '/' && arg[0] != '-'))
            return false;
        std::string word = arg.substr(1);
        // The cast through unsigned char keeps toupper defined for bytes above 127.
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return std::find(kModes.begin(), kModes.end(), word) != kModes.end();
    });
}

std::string gnuHelpText() {
    // The KCS usage text is used because no machine is open yet to give the interface kind.
    return std::string(kGnuHelp) + usageText(InterfaceKind::Kcs) + std::string(kGnuOptions);
}

std::string versionText() {
    return "pellam (Pellam Load Utility) 6.7\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace pellam
