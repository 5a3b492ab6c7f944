#pragma once

#include "core/prg_error.h"
#include "script/script_line.h"

#include <span>
#include <string_view>

namespace pellam {

class ScriptInterpreter;
struct BlockState;

// Every command handler gets the interpreter, the line, and where the line
// stands: whether it is inside an IFSET block, the block's branch condition
// and whether the enclosing block is active. A nonzero result stops the
// interpretation.
using CommandHandler = ErrorCode (*)(ScriptInterpreter&, const ScriptLine&, const BlockState&);

struct CommandEntry {
    std::string_view name;
    CommandCode code;
    std::uint8_t maxArguments;
    std::uint8_t maxLength; // of each argument, in characters
    CommandHandler handler; // none for the placeholder
};

// The 29 entries in code order.
std::span<const CommandEntry> commandTable();

// The entry whose name begins `line` (case-insensitive, over the name's
// length, tried in table order); the placeholder never matches.
const CommandEntry* commandByPrefix(std::string_view line);

// The entry whose name is exactly `word` (case-insensitive).
const CommandEntry* commandByWord(std::string_view word);

// The entry of a code, or none outside 1 to 28.
const CommandEntry* commandByCode(CommandCode code);

} // namespace pellam
