#pragma once

#include "core/run_context.h"

#include <cstdint>

namespace pellam {

// The run log of each mode kind.
enum class RunLogKind : std::uint8_t { Cfg, Smb, Fru, Sdr, Tbl, Pef };

// Opens the mode's run log into run.runLog: with /TMP the *.TMP file in the
// current directory, else in C:\; without /TMP the null device. Returns 0 or
// the kind's open-failure code (kCfgLogOpenFailed to kPefLogOpenFailed), not reported.
// With `append` the *.TMP file keeps what an earlier pass wrote.
ErrorCode openRunLog(RunContext& run, RunLogKind kind, bool append = false);

// Opens the null device as the run log (the table display's run log).
ErrorCode openNullRunLog(RunContext& run, RunLogKind kind);

// Closes the run log; false when its last text could not be written.
bool closeRunLog(RunContext& run);

} // namespace pellam
