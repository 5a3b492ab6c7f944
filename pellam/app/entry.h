#pragma once

#include "app/mode_actions.h"
#include "console/lib_funct.h"
#include "core/run_context.h"

#include <span>
#include <string>

namespace pellam {

// One whole run of the utility over `args` (the program name not included):
// start-up, option examination, the chosen mode, release. Returns the
// process exit code (0 to 10, or the script's ERRORLEVEL value). `lib` is
// the run's console services, made once by the caller.
int runPellam(LibFunct& lib, std::span<const std::string> args, const ModeActions& actions);

// `pellam --bmc-info`: detection, then the controller's identity (no banner).
// Returns the process exit code.
int runBmcInfo(LibFunct& lib, const ModeActions& actions);

} // namespace pellam
