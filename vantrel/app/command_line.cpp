/*
 * Turns the program's arguments into CommandOptions and checks whether the chosen save format fits
 * them. parseCommandLine resets the options and sorts each argument into an option or the file
 * name with looksLikeOption. It matches options without regard to case through the kOptions table
 * of member pointers, then checks the combination. machineFormatRefusal later looks at those
 * options and the parse result.
 */
#include "app/command_line.h"

#include "sel/viewer_result.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantrel {
namespace {

struct Option {
    std::string_view name;
    // Member pointer to the flag this option sets in CommandOptions.
    bool CommandOptions::*flag;
};

// Both "h" and "?" set help.
constexpr std::array kOptions{
    Option{"clear", &CommandOptions::clear}, Option{"hex", &CommandOptions::hex},
    Option{"save", &CommandOptions::save},   Option{"h", &CommandOptions::help},
    Option{"?", &CommandOptions::help},
};

bool sameWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Cuts any kept text to kCommandTextMax characters.
std::string limited(std::string_view text) {
    return std::string(text.substr(0, std::min(text.size(), kCommandTextMax)));
}

// No option holds a second "/": an argument such as /var/log/sel.txt is an
// absolute Linux path, a file name; "-" alone names standard output.
bool looksLikeOption(std::string_view arg) {
    if (arg.empty() || arg == kStandardOutputName)
        return false;
    if (arg.front() == '/')
        return arg.find('/', 1) == std::string_view::npos;
    // A leading '-' always counts as an option, so "--json" arrives as the unknown option "-json".
    return arg.front() == '-';
}

} // namespace

std::int32_t parseCommandLine(std::span<const std::string_view> args, CommandOptions& options) {
    options = CommandOptions{};
    if (args.empty())
        return 0;
    options.commandLineMode = true;
    for (const std::string_view arg : args) {
        if (looksLikeOption(arg)) {
            const auto option =
                std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& o) {
                    // substr(1) drops the leading '/' or '-', so "/SAVE" and "-save" both match
                    // "save".
                    return sameWithoutCase(o.name, arg.substr(1));
                });
            if (option == kOptions.end()) {
                options.unknownOption = limited(arg);
                return code(ViewerResult::kUnknownOption);
            }
            options.*(option->flag) = true;
            continue;
        }
        if (options.fileGiven)
            return code(ViewerResult::kInvalidCommandLine);
        options.fileName = limited(arg);
        options.fileGiven = true;
    }
    // Help skips the combination checks: "/h /clear name" returns 0.
    if (options.help)
        return 0;
    // /clear stands alone, or follows a save: /save FILE /clear.
    if (options.clear && !options.save && (options.hex || options.fileGiven))
        return code(ViewerResult::kInvalidCommandLine);
    if (options.clear && options.save && !options.fileGiven)
        return code(ViewerResult::kInvalidCommandLine);
    // Without /clear both /save and a file name are needed; "name" alone or "/save" alone gives
    // -26.
    if (!options.clear && (!options.fileGiven || !options.save))
        return code(ViewerResult::kInvalidCommandLine);
    return 0;
}

} // namespace vantrel

namespace vantrel {

std::string_view machineFormatRefusal(const CommandOptions& options, std::int32_t parsed) {
    if (options.format == SaveFormat::kText)
        return {};
    // A line that failed to parse, or asked for help, is refused before /hex is looked at.
    if (!options.commandLineMode || parsed != 0 || options.help || !options.save)
        return "vantrel: --json and --csv go with /SAVE FILE only\n";
    if (options.hex)
        return "vantrel: --json and --csv hold the raw bytes and the decoded texts: "
               "/HEX does not go with them\n";
    return {};
}

} // namespace vantrel
