#pragma once

#include "app/command_line.h"
#include "app/mode_actions.h"
#include "console/lib_funct.h"

#include <string_view>

namespace pellam {

// Printed by a mode whose work lives in a part missing from this build.
inline constexpr std::string_view kModeUnavailable = "mode not available in this build\n";

inline constexpr std::string_view kProgrammingComplete =
    "Programming complete, reboot server for normal operation \n";

// Runs the chosen mode (the banner is already out). Returns its program error
// code, already reported.
ErrorCode runMode(RunContext& run, LibFunct& lib, const ModeActions& actions,
                  const CommandLine& line);

} // namespace pellam
