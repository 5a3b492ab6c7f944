#pragma once

#include "console/lib_funct.h"
#include "script/flag_set.h"
#include "script/script_hooks.h"
#include "script/script_line.h"
#include "script/script_work.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pellam {

// Where a line stands: inside an IFSET block or not, the block's branch
// condition, and whether the block around it is active.
struct BlockState {
    bool inBlock = false;
    bool condition = false;
    bool enclosingActive = true;

    // Handlers of inactive lines do nothing.
    bool lineActive() const { return enclosingActive && (!inBlock || condition); }
};

enum class ProbeResult : std::uint8_t { NotFound = 0, Found = 1, None = 2 };

// The flag names offered by MENU lines since the last MENUPROMPT.
struct MenuState {
    static constexpr std::size_t kMaxEntries = 9;
    std::vector<std::string> names;
    bool open = false;
};

// A PROMPT and the YES and NO lines that answer it.
struct PromptState {
    bool open = false;
    bool yesSeen = false;
    bool noSeen = false;
    std::string yesFlag;
    std::string noFlag;
};

// Interprets the parsed lines once from top to bottom. IFSET blocks are kept
// on a stack rather than by recursion, so deep nesting cannot exhaust the
// program stack.
struct CommandEntry;

class ScriptInterpreter {
  public:
    ScriptInterpreter(LibFunct& lib, ScriptHooks& hooks, std::span<const ScriptLine> lines,
                      ScriptWork& work);
    ~ScriptInterpreter();
    ScriptInterpreter(const ScriptInterpreter&) = delete;
    ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;

    // 0, or the first nonzero handler result; kUnmatchedIfSetEndIf when a block is still open
    // at the end; kInvalidScriptString for a line without a command code.
    ErrorCode interpret();

    // Services for the handlers.
    LibFunct& lib() { return lib_; }
    RunContext& run() { return lib_.run(); }
    ScriptHooks& hooks() { return hooks_; }
    // The FRU targets and SDR file names the programming commands collect.
    ScriptWork& work() { return work_; }
    FlagSet& flags() { return flags_; }
    MenuState& menu() { return menu_; }
    PromptState& prompt() { return prompt_; }
    ProbeResult probeResult() const { return probe_; }
    void setProbeResult(ProbeResult result) { probe_ = result; }
    std::uint16_t depth() const { return static_cast<std::uint16_t>(blocks_.size()); }
    const ScriptLine* currentLine() const { return current_; }

    // Block control for IFSET, ELSE and ENDIF.
    void openBlock(bool condition, bool active);
    void invertCondition();
    void closeBlock();

    // Adds a flag: 0, or kInsufficientMemory when the memory for it is not there.
    ErrorCode addFlag(std::string_view name);
    // Appends a MENU entry; false when the memory for it is not there.
    bool addMenuEntry(std::string_view name);
    // Empties the menu list (MENUPROMPT, and the end of the run).
    void clearMenu();
    // Gives back the scratch memory so that the failure can be reported;
    // returns kInsufficientMemory ("insufficient memory").
    ErrorCode outOfMemory();

    // Waits for a key without echo. False when the piped input has ended:
    // the script cannot go on waiting and the caller ends it.
    bool readKey(platform::KeyWord& key);

  private:
    BlockState where() const;
    ErrorCode runLine(const CommandEntry& entry, const ScriptLine& line);

    LibFunct& lib_;
    ScriptHooks& hooks_;
    std::span<const ScriptLine> lines_;
    ScriptWork& work_;
    FlagSet flags_;
    MenuState menu_;
    PromptState prompt_;
    ProbeResult probe_ = ProbeResult::None;
    std::vector<BlockState> blocks_;
    const ScriptLine* current_ = nullptr;
    platform::KeyWord lastKey_ = 0;
};

} // namespace pellam
