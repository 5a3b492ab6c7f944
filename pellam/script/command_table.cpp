#include "script/command_table.h"

#include "script/argument_checks.h"
#include "script/handlers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pellam {
namespace {

using C = CommandCode;
using E = ErrorCode;
using L = LineRule;

constexpr auto kName = static_cast<std::uint8_t>(kMaxNameArgument);
constexpr auto kText = static_cast<std::uint8_t>(kMaxTextArgument);

// Up to `most` arguments, the first at most `firstMax` characters long, at
// least one of them.
constexpr ArgumentRule upTo(std::uint8_t most, std::uint8_t firstMax = ArgumentRule::kAnyLength,
                            E none = E::kNoValidArgument) {
    return {firstMax, none, 0, most, E::kTooManyScriptArguments};
}

// Exactly `count` arguments, the first at most `firstMax` characters long;
// another count is `wrongCount`.
constexpr ArgumentRule exactly(std::uint8_t count, std::uint8_t firstMax, E wrongCount) {
    return {firstMax, E::kNoValidArgument, count, count, wrongCount};
}

// No argument at all; one is `code`.
constexpr ArgumentRule noArgument(E code) {
    return {ArgumentRule::kAnyLength, E::kSuccess, 0, 0, code};
}

// Checked by the handler itself.
constexpr ArgumentRule ownChecks{};

// In code order. The load step tries the names in this order as prefixes of
// a line, so MENUTITLE and MENUPROMPT are found before MENU.
constexpr auto kCommands = std::to_array<CommandEntry>({
    {"NOTACMD", C::NotACmd, 0, 0, L::ActiveOnly, ownChecks, nullptr},
    {"CONFIGURATION", C::Configuration, 1, 31, L::ActiveOnly, upTo(1, kName), handleConfiguration},
    {"DISPLAY", C::Display, 1, 80, L::ActiveOnly, upTo(1, kText), handleDisplay},
    {"MENUTITLE", C::MenuTitle, 1, 80, L::ActiveOnly, upTo(1, kText), handleDisplay},
    {"MENUPROMPT", C::MenuPrompt, 0, 0, L::ActiveOnly, noArgument(E::kUnexpectedArgument),
     handleMenuPrompt},
    // The lengths of both arguments are checked after the count.
    {"MENU", C::Menu, 2, 128, L::ActiveOnly, upTo(2), handleMenu},
    {"PROBE", C::Probe, 5, 31, L::ActiveOnly, upTo(ArgumentRule::kAnyCount, kName), handleProbe},
    {"FOUND", C::Found, 2, 31, L::ActiveOnly, exactly(2, kName, E::kFoundArgumentCount),
     handleFound},
    {"PROMPT", C::Prompt, 1, 80, L::ActiveOnly, upTo(1, kText), handlePrompt},
    {"YES", C::Yes, 1, 31, L::ActiveOnly, upTo(1, kName), handleYesNo},
    {"NO", C::No, 1, 31, L::ActiveOnly, upTo(1, kName), handleYesNo},
    {"IFSET", C::IfSet, 4, 31, L::AlsoInactive, upTo(4, kName, E::kIfSetWithoutCondition),
     handleIfSet},
    // Outside a block the missing IFSET is the failure, before any argument.
    {"ELSE", C::Else, 0, 0, L::AlsoInactive, ownChecks, handleElse},
    {"ENDIF", C::EndIf, 0, 0, L::AlsoInactive, ownChecks, handleEndIf},
    {"FRUNAME", C::FruName, 2, 31, L::AlsoInactive, upTo(2, kName), handleFruName},
    // The count is checked after the FRUNAME the line needs.
    {"FRUADDRESS", C::FruAddress, 4, 31, L::ActiveOnly, upTo(ArgumentRule::kAnyCount),
     handleFruAddress},
    {"FRUAREA", C::FruArea, 3, 31, L::ActiveOnly, upTo(ArgumentRule::kAnyCount, kName),
     handleFruArea},
    {"FRUFIELD", C::FruField, 2, 80, L::ActiveOnly, upTo(2, 3), handleFruField},
    {"SDRNAME", C::SdrName, 3, 31, L::ActiveOnly, upTo(3, kName), handleSdrName},
    {"SET", C::Set, 1, 31, L::ActiveOnly, upTo(1, kName), handleSet},
    {"CLEAR", C::Clear, 1, 31, L::ActiveOnly, upTo(1, kName), handleClear},
    {"CLEARSDR", C::ClearSdr, 0, 0, L::ActiveOnly, noArgument(E::kTooManyScriptArguments),
     handleClearSdr},
    {"ERRORLEVEL", C::ErrorLevel, 1, 31, L::ActiveOnly, upTo(1), handleErrorLevel},
    {"BOOT", C::Boot, 0, 0, L::ActiveOnly, noArgument(E::kUnexpectedArgument), handleBoot},
    {"BMC_REFRESH", C::BmcRefresh, 0, 0, L::ActiveOnly, noArgument(E::kTooManyScriptArguments),
     handleBmcRefresh},
    // Refused over the network before any argument is looked at.
    {"MBMC_PGM", C::MbmcPgm, 2, 31, L::ActiveOnly, ownChecks, handleMbmcPgm},
    // Passed over on a board without the mBMC before its arguments count.
    {"TABLENAME", C::TableName, 1, 31, L::ActiveOnly, ownChecks, handleTableName},
    {"MBMC_RMW", C::MbmcRmw, 3, 31, L::ActiveOnly, ownChecks, handleMbmcRmw},
    {"PEFNAME", C::PefName, 1, 31, L::ActiveOnly, upTo(1, kName), handlePefName},
});

constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (static_cast<std::size_t>(kCommands[i].code) != i)
            return false;
        // An entry without arguments has no argument length, and back.
        if ((kCommands[i].maxArguments == 0) != (kCommands[i].maxLength == 0))
            return false;
    }
    return true;
}
static_assert(kCommands.size() == kCommandCount, "one command entry for each command code");
static_assert(inCodeOrder(), "command table out of step with CommandCode");

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

ErrorCode ArgumentRule::check(const ScriptLine& line) const {
    const std::size_t count = line.argumentCount();
    if (line.argument(0).size() > firstMax)
        return ErrorCode::kArgumentTooLong;
    if (count == 0 && none != ErrorCode::kSuccess)
        return none;
    if (count < least || count > most)
        return wrongCount;
    return ErrorCode::kSuccess;
}

std::span<const CommandEntry> commandTable() {
    return kCommands;
}

const CommandEntry* commandByPrefix(std::string_view line) {
    for (const CommandEntry& entry : std::span(kCommands).subspan(1)) {
        if (sameLetters(line.substr(0, entry.name.size()), entry.name))
            return &entry;
    }
    return nullptr;
}

const CommandEntry* commandByWord(std::string_view word) {
    for (const CommandEntry& entry : std::span(kCommands).subspan(1)) {
        if (sameLetters(word, entry.name))
            return &entry;
    }
    return nullptr;
}

const CommandEntry* commandByCode(CommandCode code) {
    const auto index = static_cast<std::size_t>(code);
    if (index == 0 || index >= kCommands.size())
        return nullptr;
    return &kCommands[index];
}

} // namespace pellam
