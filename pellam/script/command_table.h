#pragma once

#include "core/prg_error.h"
#include "script/script_line.h"

#include <limits>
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

// Which lines reach a command's handler: active ones only, or also the lines
// of a block that is not taken (the block commands, and FRUNAME, which
// starts its address count afresh on every line).
enum class LineRule : std::uint8_t { ActiveOnly, AlsoInactive };

// The arguments an active line must hold before its handler runs, checked in
// this order: a first argument longer than `firstMax` is kArgumentTooLong;
// no argument is `none` (no check when it is 0); a count outside `least` to
// `most` is `wrongCount`. A command with checks of its own (in an order of
// its own) has the rule that checks nothing.
struct ArgumentRule {
    static constexpr std::uint8_t kAnyLength = std::numeric_limits<std::uint8_t>::max();
    static constexpr std::uint8_t kAnyCount = std::numeric_limits<std::uint8_t>::max();

    std::uint8_t firstMax = kAnyLength;
    ErrorCode none = ErrorCode::kSuccess;
    std::uint8_t least = 0;
    std::uint8_t most = kAnyCount;
    ErrorCode wrongCount = ErrorCode::kTooManyScriptArguments;

    // 0, or the code of the first check the line fails.
    ErrorCode check(const ScriptLine& line) const;
};

struct CommandEntry {
    std::string_view name;
    CommandCode code;
    std::uint8_t maxArguments;
    std::uint8_t maxLength; // of each argument, in characters
    LineRule lines;
    ArgumentRule arguments;
    CommandHandler handler; // none for the placeholder
};

// Every entry, in code order.
std::span<const CommandEntry> commandTable();

// The entry whose name begins `line` (case-insensitive, over the name's
// length, tried in table order); the placeholder never matches.
const CommandEntry* commandByPrefix(std::string_view line);

// The entry whose name is exactly `word` (case-insensitive).
const CommandEntry* commandByWord(std::string_view word);

// The entry of a code, or none for the placeholder and codes past the last.
const CommandEntry* commandByCode(CommandCode code);

} // namespace pellam
