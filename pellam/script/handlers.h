/*
 * Declares the command handlers, grouped by the file that defines each, all with one signature:
 * the interpreter, the line, and the BlockState that `ScriptInterpreter::runLine` worked out for
 * that line. Handlers are reached through a `CommandEntry`, never called by name. On an active
 * line the entry's argument rule has already been checked. On an inactive line only entries not
 * marked `LineRule::ActiveOnly` are called, so those handlers must test `lineActive()` themselves.
 * Any result other than kSuccess ends the whole script with that code.
 */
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
// IFSET, ELSE and ENDIF drive openBlock, invertCondition and closeBlock. If a block is still open
// after the last line, interpret returns kUnmatchedIfSetEndIf.
ErrorCode handleElse(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleEndIf(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleSet(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleClear(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleFound(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleErrorLevel(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleBoot(ScriptInterpreter&, const ScriptLine&, const BlockState&);

// PROBE through its hook (pending_handlers.cpp).
ErrorCode handleProbe(ScriptInterpreter&, const ScriptLine&, const BlockState&);

// The FRU work (fru_handlers.cpp).
ErrorCode handleFruName(ScriptInterpreter&, const ScriptLine&, const BlockState&);
// The FRU commands only collect targets in ScriptWork; prepareFru and commitFru act on them later.
ErrorCode handleFruAddress(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleFruArea(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleFruField(ScriptInterpreter&, const ScriptLine&, const BlockState&);

// SDR, table and PEF work, and the commands that act at once
// (work_handlers.cpp).
ErrorCode handleSdrName(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleTableName(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handlePefName(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleBmcRefresh(ScriptInterpreter&, const ScriptLine&, const BlockState&);
// CLEARSDR, MBMC_PGM and MBMC_RMW act at once through ScriptHooks::services, while the name
// commands above collect work for later.
ErrorCode handleClearSdr(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleMbmcPgm(ScriptInterpreter&, const ScriptLine&, const BlockState&);
ErrorCode handleMbmcRmw(ScriptInterpreter&, const ScriptLine&, const BlockState&);

} // namespace pellam
