// Handlers that print texts and ask the operator: CONFIGURATION, DISPLAY and
// MENUTITLE, MENU, MENUPROMPT, PROMPT, YES and NO.
#include "core/text_format.h"
#include "script/argument_checks.h"
#include "script/handlers.h"
#include "script/interpreter.h"

#include <cctype>

namespace pellam {
namespace {

constexpr std::size_t kMaxMenuText = 128;
constexpr std::size_t kMaxMenuFlag = 31;

// Piped input ended while the script waited for a key. There is no answer
// to take, so the script ends; the run reports it as kParsingScript.
ErrorCode inputEnded(ScriptInterpreter& script) {
    script.lib().say("\n** Input ended while the script was waiting for a key.\n");
    return ErrorCode::kAlreadyReported;
}

ErrorCode sayLine(ScriptInterpreter& script, std::string_view text) {
    return script.lib().say(cleanText(text) + "\n");
}

} // namespace

ErrorCode handleConfiguration(ScriptInterpreter& script, const ScriptLine& line,
                              const BlockState&) {
    if (line.argument(0).empty())
        return ErrorCode::kSuccess;
    return script.lib().say(
        formatText("Loading configuration file: %s\n", cleanText(line.argument(0)).c_str()));
}

ErrorCode handleDisplay(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (line.argument(0).empty())
        return ErrorCode::kSuccess;
    return sayLine(script, line.argument(0));
}

ErrorCode handleMenu(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (line.argument(0).size() > kMaxMenuFlag || line.argument(1).size() > kMaxMenuText)
        return ErrorCode::kArgumentTooLong;
    const std::string& flag = line.argument(0);
    if (flag.empty())
        return ErrorCode::kSuccess;
    MenuState& menu = script.menu();
    if (menu.names.size() == MenuState::kMaxEntries)
        return ErrorCode::kTooManyMenus;
    if (!script.addMenuEntry(flag))
        return script.outOfMemory();
    menu.open = true;
    const std::string& text = line.argumentCount() == 2 ? line.argument(1) : flag;
    return script.lib().say(formatText("%zu. %s\n", menu.names.size(), cleanText(text).c_str()));
}

ErrorCode handleMenuPrompt(ScriptInterpreter& script, const ScriptLine&, const BlockState&) {
    MenuState& menu = script.menu();
    if (!menu.open)
        return ErrorCode::kMenuPromptWithoutMenu;
    const auto last = static_cast<char>('0' + menu.names.size());
    platform::KeyWord key = 0;
    char c = 0;
    do {
        if (!script.readKey(key))
            return inputEnded(script);
        c = static_cast<char>(key & 0xFF);
    } while (c < '1' || c > last);
    const ErrorCode added = script.addFlag(menu.names[static_cast<std::size_t>(c - '1')]);
    script.clearMenu();
    return added;
}

ErrorCode handlePrompt(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (line.argument(0).empty()) {
        script.lib().say(
            "** Invalid argument following the PROMPT command in configuration file.\n");
        return ErrorCode::kBadScriptArgument;
    }
    script.prompt().open = true;
    return script.lib().say(formatText("%s [Y/N]\n", cleanText(line.argument(0)).c_str()));
}

// The first of a YES/NO pair stores its flag name; the second waits for y
// or n (either case) and sets the flag of the answer.
ErrorCode handleYesNo(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    PromptState& prompt = script.prompt();
    if (!prompt.open)
        return ErrorCode::kYesNoWithoutPrompt;
    const bool yes = line.code == CommandCode::Yes;
    (yes ? prompt.yesFlag : prompt.noFlag) = line.argument(0);
    (yes ? prompt.yesSeen : prompt.noSeen) = true;
    if (!(prompt.yesSeen && prompt.noSeen))
        return ErrorCode::kSuccess;
    platform::KeyWord key = 0;
    int c = 0;
    do {
        if (!script.readKey(key))
            return inputEnded(script);
        c = std::tolower(key & 0xFF);
    } while (c != 'y' && c != 'n');
    const ErrorCode added = script.addFlag(c == 'y' ? prompt.yesFlag : prompt.noFlag);
    prompt = PromptState{};
    return added;
}

} // namespace pellam
