#include "script/command_table.h"

#include "script/handlers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pellam {
namespace {

using C = CommandCode;

// In code order. The load step tries the names in this order as prefixes of
// a line, so MENUTITLE and MENUPROMPT are found before MENU.
constexpr auto kCommands = std::to_array<CommandEntry>({
    {"NOTACMD", C::NotACmd, 0, 0, nullptr},
    {"CONFIGURATION", C::Configuration, 1, 31, handleConfiguration},
    {"DISPLAY", C::Display, 1, 80, handleDisplay},
    {"MENUTITLE", C::MenuTitle, 1, 80, handleDisplay},
    {"MENUPROMPT", C::MenuPrompt, 0, 0, handleMenuPrompt},
    {"MENU", C::Menu, 2, 128, handleMenu},
    {"PROBE", C::Probe, 5, 31, handleProbe},
    {"FOUND", C::Found, 2, 31, handleFound},
    {"PROMPT", C::Prompt, 1, 80, handlePrompt},
    {"YES", C::Yes, 1, 31, handleYesNo},
    {"NO", C::No, 1, 31, handleYesNo},
    {"IFSET", C::IfSet, 4, 31, handleIfSet},
    {"ELSE", C::Else, 0, 0, handleElse},
    {"ENDIF", C::EndIf, 0, 0, handleEndIf},
    {"FRUNAME", C::FruName, 2, 31, handleFruName},
    {"FRUADDRESS", C::FruAddress, 4, 31, handleFruAddress},
    {"FRUAREA", C::FruArea, 3, 31, handleFruArea},
    {"FRUFIELD", C::FruField, 2, 80, handleFruField},
    {"SDRNAME", C::SdrName, 3, 31, handleSdrName},
    {"SET", C::Set, 1, 31, handleSet},
    {"CLEAR", C::Clear, 1, 31, handleClear},
    {"CLEARSDR", C::ClearSdr, 0, 0, handleClearSdr},
    {"ERRORLEVEL", C::ErrorLevel, 1, 31, handleErrorLevel},
    {"BOOT", C::Boot, 0, 0, handleBoot},
    {"BMC_REFRESH", C::BmcRefresh, 0, 0, handleBmcRefresh},
    {"MBMC_PGM", C::MbmcPgm, 2, 31, handleMbmcPgm},
    {"TABLENAME", C::TableName, 1, 31, handleTableName},
    {"MBMC_RMW", C::MbmcRmw, 3, 31, handleMbmcRmw},
    {"PEFNAME", C::PefName, 1, 31, handlePefName},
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
static_assert(kCommands.size() == 29, "the script knows 29 command entries");
static_assert(inCodeOrder(), "command table out of step with CommandCode");
static_assert(kCommands.back().code == CommandCode::PefName, "PEFNAME is the last command");

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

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
