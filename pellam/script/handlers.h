#pragma once

#include "script/command_table.h"

namespace pellam {

// Printing and asking (console_handlers.cpp).
ErrorCode handleConfiguration(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleDisplay(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleMenu(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleMenuPrompt(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handlePrompt(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleYesNo(ScriptInterpreter&, const ScriptLine&, const BlockState&);

// Flags and control flow (control_handlers.cpp).
ErrorCode handleIfSet(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleElse(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleEndIf(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleSet(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleClear(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleFound(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleErrorLevel(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleBoot(ScriptInterpreter&, const ScriptLine&, const BlockState&);

// PROBE through its hook, and the work commands that are not built yet
// (pending_handlers.cpp).
ErrorCode handleProbe(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleNotAvailable(ScriptInterpreter&, const ScriptLine&, const BlockState&);

} // namespace pellam
