#include "script/interpreter.h"

#include "core/scratch_buffer.h"
#include "script/command_table.h"

#include <new>

namespace pellam {

BlockState ScriptInterpreter::where() const {
    return blocks_.empty() ? BlockState{} : blocks_.back();
}

ErrorCode ScriptInterpreter::interpret() {
    for (const ScriptLine& line : lines_) {
        current_ = &line;
        const CommandEntry* entry = commandByCode(line.code);
        if (entry == nullptr)
            return ErrorCode::kInvalidScriptString;
        const ErrorCode result = entry->handler(*this, line, where());
        if (result != ErrorCode::kSuccess)
            return result;
    }
    current_ = nullptr;
    return blocks_.empty() ? ErrorCode::kSuccess : ErrorCode::kUnmatchedIfSetEndIf;
}

void ScriptInterpreter::openBlock(bool condition, bool active) {
    blocks_.push_back(BlockState{true, condition, active});
}

void ScriptInterpreter::invertCondition() {
    if (!blocks_.empty())
        blocks_.back().condition = !blocks_.back().condition;
}

void ScriptInterpreter::closeBlock() {
    if (!blocks_.empty())
        blocks_.pop_back();
}

ErrorCode ScriptInterpreter::addFlag(std::string_view name) {
    return flags_.add(name) ? ErrorCode::kSuccess : outOfMemory();
}

bool ScriptInterpreter::addMenuEntry(std::string_view name) {
    try {
        menu_.names.emplace_back(name);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ErrorCode ScriptInterpreter::outOfMemory() {
    releaseScratch(run());
    return ErrorCode::kInsufficientMemory;
}

bool ScriptInterpreter::readKey(platform::KeyWord& key) {
    key = run().keyboard.readKey();
    lastKey_ = key;
    return key != platform::kEndOfInput;
}

} // namespace pellam
