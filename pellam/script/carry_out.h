#pragma once

#include "core/prg_error.h"

namespace pellam {

class ScriptInterpreter;

// Carries out the work the script collected, after an interpretation
// without failure, in this order: the SDR files of the first pass, the mBMC
// tables, the PEF tables, every FRU target, the SDR files of the last pass;
// the first failure among them skips the rest and is the result. Then the
// BMC refresh (after a failure too), and on success with something written
// the closing line. Every failure is reported where it happens.
ErrorCode carryOutWork(ScriptInterpreter& script);

} // namespace pellam
