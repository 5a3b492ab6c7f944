#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr std::size_t kCommandTextMax = 255;
// The file name that saves to standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// What a command-line save writes: the viewer's saved text, or (--json,
// --csv) one of the machine-readable forms.
enum class SaveFormat : std::uint8_t { kText, kJson, kCsv };

// What the command line asks for.
struct CommandOptions {
    std::string fileName;      // as typed, at most 255 characters
    std::string unknownOption; // as typed, for the message
    bool fileGiven = false;
    bool help = false;
    bool commandLineMode = false;
    bool clear = false;
    bool hex = false;
    bool save = false;
    SaveFormat format = SaveFormat::kText; // from the long options, not parsed here
};

// Parses the arguments after the program name. No arguments: an
// interactive run. An argument starting with "/" or "-" is an option
// (clear, hex, save, h, ?; without regard to case), any other one the file
// name; so are "-" (standard output) and an argument starting with "/"
// that holds a further "/" (an absolute Linux path). Results: 0; -27 an
// unknown option (kept in `unknownOption`, parsing stops there); -26 a
// second file name, /clear with anything but a save (/save FILE /clear
// saves, then clears), or neither /h nor /clear nor a file name with /save.
std::int32_t parseCommandLine(std::span<const std::string_view> args, CommandOptions& options);

// --json and --csv go with a save of the decoded log only (/SAVE FILE, with
// or without /CLEAR; not with /HEX, /H or a command line that failed to
// parse): the line that refuses any other use, or empty when the use is
// right (or the format is the saved text).
std::string_view machineFormatRefusal(const CommandOptions& options, std::int32_t parsed);

} // namespace vantrel
