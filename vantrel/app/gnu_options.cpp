/*
 * Splits the command line into the known long options, the first unknown "--" argument and all
 * other arguments, and supplies the help and version texts. Matching is driven by kLongOptions,
 * which pairs each spelling with a pointer to the GnuOptions flag it sets, so a new option needs
 * only a field and a table entry. Long options may stand anywhere, and the other arguments keep
 * their order.
 */
#include "app/gnu_options.h"

#include <algorithm>
#include <array>

namespace vantrel {
namespace {

struct LongOption {
    std::string_view name;
    // Pointer to the bool member of GnuOptions that takeGnuOptions sets through options.*.
    bool GnuOptions::*flag;
};

constexpr std::array kLongOptions{
    LongOption{"--help", &GnuOptions::help},
    LongOption{"--version", &GnuOptions::version},
    LongOption{"--json", &GnuOptions::json},
    LongOption{"--csv", &GnuOptions::csv},
};

constexpr std::string_view kHelp = R"(Usage: vantrel [/SAVE [/HEX] FILE | /CLEAR | /H | /?]
       vantrel --json | --csv /SAVE FILE [/CLEAR]
       vantrel --help | --version
Shows the System Event Log (SEL) of the board's management controller.

  Without arguments the viewer starts in full-screen mode.
  /SAVE FILE   reads the SEL and saves it to FILE as text (-: standard output)
  /HEX         with /SAVE: saves the raw record bytes
  /CLEAR       clears the SEL; with /SAVE only when nothing was logged since
               the read
  /H, /?       shows the usage text of the language file
  A '-' may stand for the '/'.

Long options:
  --json       with /SAVE: one JSON object per SEL record (JSON Lines): the
               fields, the time stamp raw and ISO 8601, the decoded texts and
               the raw bytes
  --csv        with /SAVE: the decoded table as CSV, a header row first
  --help       show this text and exit
  --version    show the version and exit

Exit codes: 0 success, 1 SEL not cleared, 2 SEL empty, 3 SEL not read,
4 file not opened or written, 5 command line, 6 language file missing or
wrong, 7 memory, 8 anything else, 10 the machine could not be used.
See vantrel(1).
)";

} // namespace

GnuOptions takeGnuOptions(std::span<const std::string_view> args) {
    GnuOptions options;
    for (const std::string_view arg : args) {
        // Only a double dash counts: "/SAVE", "-SAVE" and a lone "-" go to rest unchanged.
        if (!arg.starts_with("--")) {
            options.rest.push_back(arg);
            continue;
        }
        // The match is exact, so "--HELP", "--json=1" and a bare "--" are all unknown.
        const auto* known =
            std::find_if(kLongOptions.begin(), kLongOptions.end(),
                         [arg](const LongOption& option) { return option.name == arg; });
        // Repeating a known option just sets its flag again. Only the first unknown is kept, so
        // "--foo --bar" reports "--foo".
        if (known != kLongOptions.end())
            options.*(known->flag) = true;
        else if (options.unknown.empty())
            options.unknown = arg;
    }
    return options;
}

std::string gnuHelpText() {
    return std::string(kHelp);
}

std::string versionText() {
    return "vantrel (Vantrel) 1.1\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace vantrel
