#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pellam {

// Script command codes, numbered as the command table lists them.
enum class CommandCode : std::uint8_t {
    NotACmd = 0, // placeholder, never a command
    Configuration = 1,
    Display = 2,
    MenuTitle = 3,
    MenuPrompt = 4,
    Menu = 5,
    Probe = 6,
    Found = 7,
    Prompt = 8,
    Yes = 9,
    No = 10,
    IfSet = 11,
    Else = 12,
    EndIf = 13,
    FruName = 14,
    FruAddress = 15,
    FruArea = 16,
    FruField = 17,
    SdrName = 18,
    Set = 19,
    Clear = 20,
    ClearSdr = 21,
    ErrorLevel = 22,
    Boot = 23,
    BmcRefresh = 24,
    MbmcPgm = 25,
    TableName = 26,
    MbmcRmw = 27,
    PefName = 28,
};

// The last command code; the command table has one entry for each code up
// to it, the placeholder included.
inline constexpr CommandCode kLastCommand = CommandCode::PefName;
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(kLastCommand) + 1;

// One kept line of a script: its text after comments and outer white space
// are cut, where it was, and what the parse step found in it.
struct ScriptLine {
    static constexpr std::size_t kMaxArguments = 5;

    std::string text;         // at most 255 characters
    std::uint32_t number = 0; // physical line, counted from 1
    CommandCode code = CommandCode::NotACmd;
    std::uint8_t maxArguments = 0; // of the command
    std::uint8_t maxLength = 0;    // of each argument
    std::string word;              // the command word as written
    std::vector<std::string> arguments;

    std::size_t argumentCount() const { return arguments.size(); }
    // The argument at `index`, or an empty text when there are fewer.
    const std::string& argument(std::size_t index) const {
        static const std::string kNone;
        return index < arguments.size() ? arguments[index] : kNone;
    }
};

} // namespace pellam
