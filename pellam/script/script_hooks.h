#pragma once

#include "core/run_context.h"
#include "script/script_line.h"

#include <functional>

namespace pellam {

class ScriptInterpreter;

// What a script run needs from the rest of the program. The run mode wires
// these; an empty member means the step is not available in this build.
struct ScriptHooks {
    // Detects the BMC again before the lines are interpreted (0 or the
    // detection's failure). Empty: the detection made at start-up stands.
    std::function<ErrorCode(RunContext&)> detect;
    // Runs one active PROBE line and sets the probe result through
    // ScriptInterpreter::setProbeResult. Empty: PROBE is not available.
    std::function<ErrorCode(ScriptInterpreter&, const ScriptLine&)> probe;
    // Carries out the work the lines collected, after an interpretation
    // without failure. Empty: there is no work to carry out.
    std::function<ErrorCode(ScriptInterpreter&)> carryOut;
};

} // namespace pellam
