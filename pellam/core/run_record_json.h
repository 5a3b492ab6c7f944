#pragma once

#include "core/prg_error.h"
#include "core/run_record.h"

#include <nlohmann/json.hpp>

namespace pellam {

// The one object a programming run under --json ends with: its result (the
// final code, the line that said it, the exit code), every target with what
// was compared, written, skipped or restored, the backups made and every
// error and warning line.
nlohmann::ordered_json runRecordJson(const RunRecord& record, ErrorCode result, int exitCode,
                                     bool compareOnly);

} // namespace pellam
