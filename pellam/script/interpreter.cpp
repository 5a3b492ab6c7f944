/*
 * Runs the parsed lines once, in order, looking up each line's command entry and calling its
 * handler with the current BlockState. That state comes from a stack of open IFSET blocks.
 * Handlers call back into the interpreter for block control, flags, the menu, prompts and keys.
 * The first result other than kSuccess ends the run and is returned. Flag records and menu entries
 * are reported to the allocation trace both when made and when released. The destructor clears the
 * menu so that every traced entry gets its release.
 */
#include "script/interpreter.h"

#include "core/allocation_trace.h"
#include "core/scratch_buffer.h"
#include "script/command_table.h"

#include <new>

namespace pellam {

ScriptInterpreter::ScriptInterpreter(LibFunct& lib, ScriptHooks& hooks,
                                     std::span<const ScriptLine> lines, ScriptWork& work)
    : lib_(lib), hooks_(hooks), lines_(lines), work_(work) {
    // Flag and menu records show in the allocation trace as they come and go.
    flags_.observe([&run = lib.run()](bool created, std::size_t bytes, const void* address) {
        if (created)
            traceAllocation(run, bytes, address);
        else
            traceRelease(run, bytes, address);
    });
}

ScriptInterpreter::~ScriptInterpreter() {
    clearMenu();
}

BlockState ScriptInterpreter::where() const {
    // With no open block the default state is active: inBlock false, enclosingActive true.
    return blocks_.empty() ? BlockState{} : blocks_.back();
}

ErrorCode ScriptInterpreter::interpret() {
    for (const ScriptLine& line : lines_) {
        // current_ stays on the failing line after an early return; it is reset only after a full
        // run.
        current_ = &line;
        const CommandEntry* entry = commandByCode(line.code);
        if (entry == nullptr)
            return ErrorCode::kInvalidScriptString;
        const ErrorCode result = runLine(*entry, line);
        if (result != ErrorCode::kSuccess)
            return result;
    }
    current_ = nullptr;
    // For example, two IFSET lines but one ENDIF leave one block on the stack, which gives
    // kUnmatchedIfSetEndIf.
    return blocks_.empty() ? ErrorCode::kSuccess : ErrorCode::kUnmatchedIfSetEndIf;
}

// An active line holds its command's argument rule first; an inactive one
// reaches only the commands that follow the lines of a block not taken.
ErrorCode ScriptInterpreter::runLine(const CommandEntry& entry, const ScriptLine& line) {
    const BlockState block = where();
    if (block.lineActive()) {
        if (const ErrorCode bad = entry.arguments.check(line); bad != ErrorCode::kSuccess)
            return bad;
    } else if (entry.lines == LineRule::ActiveOnly) {
        // A skipped line has no argument check, so bad arguments inside a block not taken go
        // unnoticed.
        return ErrorCode::kSuccess;
    }
    return entry.handler(*this, line, block);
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
        // Room for every entry at once, so that entries stay where the
        // trace saw them.
        menu_.names.reserve(MenuState::kMaxEntries);
        menu_.names.emplace_back(name);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The entry is traced only after emplace_back succeeded. Its address holds because of the
    // reserve above.
    traceAllocation(run(), sizeof(std::string), &menu_.names.back());
    return true;
}

void ScriptInterpreter::clearMenu() {
    for (const std::string& entry : menu_.names)
        traceRelease(run(), sizeof entry, &entry);
    // Resetting to a fresh MenuState also clears the open flag.
    menu_ = MenuState{};
}

ErrorCode ScriptInterpreter::outOfMemory() {
    // Scratch memory is freed before the failure is returned, so the report that follows has room.
    releaseScratch(run());
    return ErrorCode::kInsufficientMemory;
}

bool ScriptInterpreter::readKey(platform::KeyWord& key) {
    key = run().keyboard.readKey();
    // The end-of-input value is stored in lastKey_ as well.
    lastKey_ = key;
    return key != platform::kEndOfInput;
}

} // namespace pellam
