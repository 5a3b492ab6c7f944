#include "script/cfg_file.h"

#include "core/allocation_trace.h"
#include "core/run_log.h"
#include "script/carry_out.h"
#include "script/changed_targets.h"
#include "script/interpreter.h"
#include "script/script_loader.h"

namespace pellam {

// One line per script line: the command word and each argument, each
// followed by a blank. A word that would put control characters in the
// log is written as empty.
ErrorCode CfgFile::writeListing() {
    const ErrorCode opened = openRunLog(lib_.run(), RunLogKind::Cfg);
    if (opened != ErrorCode::kSuccess)
        return lib_.run().report(opened);
    platform::DosFile& log = *lib_.run().runLog;
    for (const ScriptLine& line : lines_) {
        std::string text = cleanText(line.word) + " ";
        for (const std::string& argument : line.arguments)
            text += cleanText(argument) + " ";
        log.write(text + "\n");
    }
    closeRunLog(lib_.run());
    return ErrorCode::kSuccess;
}

ErrorCode CfgFile::run(std::string_view fileName) {
    RunContext& run = lib_.run();
    lines_.clear();
    const ErrorCode loaded = loadScript(lib_, fileName, lines_);
    // The line records, where they stay for the rest of the run.
    for (const ScriptLine& line : lines_)
        traceAllocation(run, sizeof line, &line);
    if (loaded != ErrorCode::kSuccess) {
        return run.report(loaded == ErrorCode::kAlreadyReported ? ErrorCode::kScriptReadProblem
                                                                : loaded);
    }
    if (parseScript(run, lines_) != ErrorCode::kSuccess)
        return ErrorCode::kAlreadyReported;
    if (lines_.empty()) {
        // The log is opened (and so created) even for a script without lines.
        const ErrorCode opened = openRunLog(run, RunLogKind::Cfg);
        closeRunLog(run);
        return opened == ErrorCode::kSuccess ? opened : run.report(opened);
    }
    if (const ErrorCode listed = writeListing(); listed != ErrorCode::kSuccess)
        return listed;
    if (hooks_.detect && hooks_.detect(run) != ErrorCode::kSuccess)
        return run.report(ErrorCode::kBmcNotDetected);

    // The work list starts with one FRU target at its defaults; FRUNAME
    // lines fill it and append more.
    ScriptWork work;
    traceAllocation(run, sizeof work, &work);
    work.appendTarget(run);
    const ErrorCode result = interpretLines(work);
    traceRelease(run, sizeof work, &work);
    return result;
}

ErrorCode CfgFile::interpretLines(ScriptWork& work) {
    RunContext& run = lib_.run();
    ScriptInterpreter script(lib_, hooks_, lines_, work);
    ErrorCode result = script.interpret();
    if (result != ErrorCode::kSuccess) {
        if (run.exitOverride == 0)
            run.report(result == ErrorCode::kAlreadyReported ? ErrorCode::kParsingScript : result);
    } else {
        result = carryOutWork(script);
    }
    // What the commands acting at once or the steps before the failure
    // changed is not undone here: the run says what stays changed.
    if (result != ErrorCode::kSuccess)
        sayChangedTargets(lib_);
    return result;
}

ErrorCode runConfigurationScript(LibFunct& lib, std::string_view fileName, ScriptHooks& hooks) {
    RunContext& run = lib.run();
    CfgFile script(lib, hooks);
    traceAllocation(run, sizeof script, &script);
    const ErrorCode result = script.run(fileName);
    script.releaseLines();
    traceRelease(run, sizeof script, &script);
    return result;
}

void CfgFile::releaseLines() {
    for (const ScriptLine& line : lines_)
        traceRelease(lib_.run(), sizeof line, &line);
    lines_.clear();
}

} // namespace pellam
