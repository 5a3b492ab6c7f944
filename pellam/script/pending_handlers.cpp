// PROBE runs through its hook; without one it ends the script on an active
// line with one message.
#include "core/text_format.h"
#include "script/command_table.h"
#include "script/handlers.h"
#include "script/interpreter.h"

#include <string>

namespace pellam {
namespace {

ErrorCode notAvailable(ScriptInterpreter& script, const ScriptLine& line) {
    const CommandEntry* entry = commandByCode(line.code);
    const std::string name(entry != nullptr ? entry->name : line.word);
    script.lib().say(
        formatText("** The %s command is not available in this version.\n", name.c_str()));
    return ErrorCode::kAlreadyReported;
}

} // namespace

ErrorCode handleProbe(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (!script.hooks().probe)
        return notAvailable(script, line);
    return script.hooks().probe(script, line);
}

} // namespace pellam
