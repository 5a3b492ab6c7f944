#pragma once

#include "app/mode_actions.h"
#include "console/lib_funct.h"
#include "core/run_context.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

// The one thing a command line asks for.
enum class RunMode : std::uint8_t {
    None = 0,
    Help = 1,
    SmbiosDisplay = 2,
    ErrorList = 3,
    SdrDisplay = 4,
    FruDisplay = 5,
    Unsupported = 6,
    ScriptRun = 7,
    FruProgram = 8,
    SdrProgram = 9,
    TableDisplay = 10,
};
// The number of run modes: one past the last.
inline constexpr std::size_t kRunModeCount = static_cast<std::size_t>(RunMode::TableDisplay) + 1;

// What the options chose besides the run settings (which go to the run
// context directly).
struct CommandLine {
    RunMode mode = RunMode::None;
    std::string fileName;       // the /CFG, /FRU or /SDR input file
    bool masterDefault = false; // fileName came from the MASTER.xxx default
    FruTargetArgs fruTarget;    // /D FRU
    // /FRU: device addresses to program, in order; a 00h slot ends the list.
    std::array<std::uint8_t, 16> fruAddresses{};
    TableWindow table; // /D TBL
};

// True for an argument written as an option ("/X" or "-X").
bool looksLikeOption(std::string_view arg);

// Examines the arguments in order until one fails. Returns 0, or the pending
// code (not yet reported unless it is kAlreadyReported).
ErrorCode examineOptions(RunContext& run, LibFunct& lib, const ModeActions& actions,
                         std::span<const std::string> args, CommandLine& line);

// The argument groups that follow /D FRU, /FRU's file name and /D TBL. Each
// starts at args[at] and leaves `at` after the last argument taken.
ErrorCode readFruDisplayArgs(std::span<const std::string> args, std::size_t& at, InterfaceKind kind,
                             FruTargetArgs& target);
ErrorCode readFruAddressList(std::span<const std::string> args, std::size_t& at,
                             std::array<std::uint8_t, 16>& list);
ErrorCode readTableWindow(std::span<const std::string> args, std::size_t& at, TableWindow& window);

} // namespace pellam
