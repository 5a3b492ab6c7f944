// Handlers of the flags and the control flow: IFSET, ELSE, ENDIF, SET,
// CLEAR, FOUND, ERRORLEVEL and BOOT.
#include "script/argument_checks.h"
#include "script/handlers.h"
#include "script/interpreter.h"

#include <algorithm>
#include <optional>

namespace pellam {
namespace {

std::optional<std::uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// Two hex digits, or 0x (or 0X) and two hex digits.
std::optional<std::uint8_t> errorLevelValue(std::string_view text) {
    if (text.size() == 4 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.size() != 2)
        return std::nullopt;
    const auto high = hexDigit(text[0]);
    const auto low = hexDigit(text[1]);
    if (!high || !low)
        return std::nullopt;
    return static_cast<std::uint8_t>(*high << 4 | *low);
}

} // namespace

// IFSET opens a block on inactive lines too, so that its ELSE and ENDIF pair
// up; only an active line checks its names.
ErrorCode handleIfSet(ScriptInterpreter& script, const ScriptLine& line, const BlockState& block) {
    const bool active = block.lineActive();
    const bool condition = active && std::all_of(line.arguments.begin(), line.arguments.end(),
                                                 [&](const std::string& name) {
                                                     return script.flags().matches(name);
                                                 });
    script.openBlock(condition, active);
    return ErrorCode::kSuccess;
}

ErrorCode handleElse(ScriptInterpreter& script, const ScriptLine& line, const BlockState& block) {
    if (!block.inBlock)
        return ErrorCode::kElseWithoutIfSet;
    if (line.argumentCount() != 0)
        return ErrorCode::kUnexpectedArgument;
    script.invertCondition();
    return ErrorCode::kSuccess;
}

ErrorCode handleEndIf(ScriptInterpreter& script, const ScriptLine& line, const BlockState& block) {
    if (!block.inBlock)
        return ErrorCode::kEndIfWithoutIfSet;
    if (line.argumentCount() != 0)
        return ErrorCode::kUnexpectedArgument;
    script.closeBlock();
    return ErrorCode::kSuccess;
}

ErrorCode handleSet(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    return script.addFlag(line.argument(0));
}

ErrorCode handleClear(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    script.flags().remove(line.argument(0)); // a name that is not set is ignored
    return ErrorCode::kSuccess;
}

// Turns the result of the last PROBE into one of two flags.
ErrorCode handleFound(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    const ProbeResult result = script.probeResult();
    if (result == ProbeResult::None)
        return ErrorCode::kFoundWithoutProbe;
    script.setProbeResult(ProbeResult::None);
    return script.addFlag(line.argument(result == ProbeResult::Found ? 0 : 1));
}

// A nonzero value ends the script at once; the run then stays silent and the
// process exits with the value.
ErrorCode handleErrorLevel(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    const auto value = errorLevelValue(line.argument(0));
    if (!value)
        return ErrorCode::kInvalidCommandLine;
    if (*value == 0)
        return ErrorCode::kSuccess;
    script.run().exitOverride = *value;
    return fromNumber(*value);
}

// BOOT has nothing to do beyond its argument rule.
ErrorCode handleBoot(ScriptInterpreter&, const ScriptLine&, const BlockState&) {
    return ErrorCode::kSuccess;
}

} // namespace pellam
