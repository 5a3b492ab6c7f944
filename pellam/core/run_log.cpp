/*
 * Maps each run-log kind to its *.TMP file name and open-failure code, and opens, swaps and closes
 * the log held in run.runLog. openRunLog closes any earlier log first. It then either opens the
 * null device, when settings.runLog is off, or tries the file in the current directory and then
 * under C:\. The table order must match the enum, and that is checked at compile time.
 */
#include "core/run_log.h"

#include <array>
#include <string>
#include <string_view>

namespace pellam {
namespace {

// One table row: the kind, the file it is written to, and the code returned when no location
// opens.
struct RunLogName {
    RunLogKind kind;
    std::string_view file;
    ErrorCode openFailed;
};

// entryOf indexes this table by the kind's numeric value, so row i must hold the kind whose value
// is i.
constexpr std::array<RunLogName, 6> kRunLogs = {{
    {RunLogKind::Cfg, "CFG.TMP", ErrorCode::kCfgLogOpenFailed},
    {RunLogKind::Smb, "SMB.TMP", ErrorCode::kSmbLogOpenFailed},
    {RunLogKind::Fru, "FRU.TMP", ErrorCode::kFruLogOpenFailed},
    {RunLogKind::Sdr, "SDR.TMP", ErrorCode::kSdrLogOpenFailed},
    {RunLogKind::Tbl, "TBL.TMP", ErrorCode::kTblLogOpenFailed},
    {RunLogKind::Pef, "PEF.TMP", ErrorCode::kPefLogOpenFailed},
}};

// Evaluated at compile time; e.g. swapping the Cfg and Smb rows would make row 0 hold kind 1 and
// fail the build.
constexpr bool inKindOrder() {
    for (std::size_t i = 0; i < kRunLogs.size(); ++i) {
        if (static_cast<std::size_t>(kRunLogs[i].kind) != i)
            return false;
    }
    return true;
}
static_assert(inKindOrder(), "run log table out of step with RunLogKind");

const RunLogName& entryOf(RunLogKind kind) {
    return kRunLogs[static_cast<std::size_t>(kind)];
}

// Stores the open result in run.runLog whether or not it opened, so a failed open leaves runLog
// null; returns whether a file is now held.
bool openInto(RunContext& run, std::string_view path,
              platform::FileMode mode = platform::FileMode::Write) {
    auto opened = run.dos.open(path, mode, platform::Translation::Text);
    run.runLog = std::move(opened.file);
    return run.runLog != nullptr;
}

} // namespace

ErrorCode openRunLog(RunContext& run, RunLogKind kind, bool append) {
    const RunLogName& entry = entryOf(kind);
    // The earlier log is closed first; its close result is not part of the return value.
    closeRunLog(run);
    if (!run.settings.runLog)
        return openNullRunLog(run, kind);
    const auto mode = append ? platform::FileMode::Append : platform::FileMode::Write;
    // The second path is tried only when the first fails, e.g. CFG.TMP, then C:\CFG.TMP, both in
    // the same mode.
    if (openInto(run, entry.file, mode) || openInto(run, "C:\\" + std::string(entry.file), mode))
        return ErrorCode::kSuccess;
    return entry.openFailed;
}

ErrorCode openNullRunLog(RunContext& run, RunLogKind kind) {
    closeRunLog(run);
    return openInto(run, "nul") ? ErrorCode::kSuccess : entryOf(kind).openFailed;
}

bool closeRunLog(RunContext& run) {
    if (!run.runLog)
        return true;
    const bool ok = run.runLog->close();
    run.runLog.reset();
    return ok;
}

} // namespace pellam
