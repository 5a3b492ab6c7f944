#include "script/carry_out.h"

#include "core/run_log.h"
#include "script/interpreter.h"

namespace pellam {
namespace {

// The description formats the last identification block read left.
struct FileFormats {
    bool newFormat = false;
    bool fileFormat15 = false;
    bool fileVersionAccepted = false;

    static FileFormats of(const BmcFlags& flags) {
        return {flags.newFormat, flags.fileFormat15, flags.fileVersionAccepted};
    }
    void restore(BmcFlags& flags) const {
        flags.newFormat = newFormat;
        flags.fileFormat15 = fileFormat15;
        flags.fileVersionAccepted = fileVersionAccepted;
    }
};

class WorkRun {
  public:
    explicit WorkRun(ScriptInterpreter& script)
        : script_(script), run_(script.run()), work_(script.work()),
          services_(script.hooks().services), names_(script.flags().names()) {}

    ErrorCode run() {
        // Every file is parsed and the FRU targets are read and their values
        // gathered before the first write of the run: a broken file, a value
        // that cannot be had or the end of input at a prompt then leaves the
        // whole board as it was.
        ErrorCode result = checkFiles();
        if (result == ErrorCode::kSuccess)
            result = prepareFru();
        if (result == ErrorCode::kSuccess)
            result = sdrPass(true);
        if (result == ErrorCode::kSuccess)
            result = tables();
        if (result == ErrorCode::kSuccess)
            result = pefTables();
        result = finishFru(result);
        if (result == ErrorCode::kSuccess)
            result = sdrPass(false);
        if (work_.bmcRefresh) {
            const ErrorCode cycled = callService(services_.cycleFirmwareTransferMode);
            if (result == ErrorCode::kSuccess && cycled != ErrorCode::kSuccess)
                result = run_.report(cycled);
        }
        if (result == ErrorCode::kSuccess && run_.programmed)
            run_.out.write("Programming complete, reboot server for normal operation \n");
        run_.out.flush();
        return result;
    }

  private:
    // Both passes open the SDR run log when there is any SDR file at all; the
    // last pass adds to what the first wrote.
    ErrorCode sdrPass(bool first) {
        if (work_.sdrFiles.empty())
            return ErrorCode::kSuccess;
        if (const ErrorCode opened = openRunLog(run_, RunLogKind::Sdr, !first);
            opened != ErrorCode::kSuccess)
            return run_.report(opened);
        const ErrorCode result = callService(
            services_.unlockedForSdr, [&] { return sdrFiles(first); }, Failures::Reported);
        closeRunLog(run_);
        return result;
    }

    // The SDR, table and PEF files parsed in the order they are written, up
    // to the first that does not parse. Each file's identification block
    // sets the description formats the run reads with; the FRU targets are
    // read with those the files written before them left, as when every
    // file is loaded in its turn.
    ErrorCode checkFiles() {
        ErrorCode result = checkSdrPass(true);
        for (auto file = work_.tableFiles.begin();
             result == ErrorCode::kSuccess && file != work_.tableFiles.end(); ++file)
            result = check(TargetKind::Table, *file);
        for (auto file = work_.pefFiles.begin();
             result == ErrorCode::kSuccess && file != work_.pefFiles.end(); ++file) {
            if (const ErrorCode checked = check(TargetKind::Pef, *file);
                checked != ErrorCode::kSuccess)
                result = pefFailure(checked);
        }
        const FileFormats beforeFru = FileFormats::of(run_.bmc);
        if (result == ErrorCode::kSuccess)
            result = checkSdrPass(false);
        beforeFru.restore(run_.bmc);
        return result;
    }

    ErrorCode checkSdrPass(bool first) {
        for (const SdrWorkEntry& entry : work_.sdrFiles) {
            if (entry.firstPass != first)
                continue;
            if (const ErrorCode checked = check(TargetKind::Sdr, entry.fileName);
                checked != ErrorCode::kSuccess)
                return checked;
        }
        return ErrorCode::kSuccess;
    }

    ErrorCode check(TargetKind kind, const std::string& file) {
        return callService(services_.checkFile, kind, std::string_view(file), names());
    }

    // Whatever stopped a PEF file is the PEF write failure; one the table
    // itself found has been said once.
    ErrorCode pefFailure(ErrorCode failed) {
        return failed == ErrorCode::kPefWriteFailed ? failed
                                                    : run_.report(ErrorCode::kPefWriteFailed);
    }

    // The SDR files of one pass, up to the first failure.
    ErrorCode sdrFiles(bool first) {
        for (const SdrWorkEntry& entry : work_.sdrFiles) {
            if (entry.firstPass != first)
                continue;
            run_.compareOnly = entry.compareOnly;
            const ErrorCode programmed =
                callService(services_.programSdrFile, std::string_view(entry.fileName), names());
            run_.compareOnly = false;
            if (programmed != ErrorCode::kSuccess)
                return programmed;
        }
        return ErrorCode::kSuccess;
    }

    ErrorCode tables() {
        if (work_.tableFiles.empty())
            return ErrorCode::kSuccess;
        if (const ErrorCode opened = openNullRunLog(run_, RunLogKind::Tbl);
            opened != ErrorCode::kSuccess)
            return run_.report(opened);
        ErrorCode result = ErrorCode::kSuccess;
        for (const std::string& file : work_.tableFiles) {
            result = callService(services_.programTblFile, std::string_view(file), names());
            if (result != ErrorCode::kSuccess)
                break;
        }
        const ErrorCode relocked = reported(callService(services_.relockMbmc));
        closeRunLog(run_);
        return result != ErrorCode::kSuccess ? result : relocked;
    }

    ErrorCode pefTables() {
        if (work_.pefFiles.empty())
            return ErrorCode::kSuccess;
        if (const ErrorCode opened = openNullRunLog(run_, RunLogKind::Pef);
            opened != ErrorCode::kSuccess)
            return run_.report(opened);
        ErrorCode result = ErrorCode::kSuccess;
        for (const std::string& file : work_.pefFiles) {
            const ErrorCode programmed =
                callService(services_.programPefFile, std::string_view(file), names());
            if (programmed != ErrorCode::kSuccess) {
                result = pefFailure(programmed);
                break;
            }
        }
        closeRunLog(run_);
        return result;
    }

    // Every target is made ready (its devices read, its values gathered)
    // before anything is written; the FRU run log is written fresh here and
    // added to when the targets are written.
    ErrorCode prepareFru() {
        FruTarget* first = work_.firstTarget();
        if (first == nullptr || first->fileName.empty())
            return ErrorCode::kSuccess;
        if (const ErrorCode opened = openRunLog(run_, RunLogKind::Fru);
            opened != ErrorCode::kSuccess)
            return run_.report(opened);
        fruPrepared_ = true;
        const ErrorCode result = prepareFruTargets();
        closeRunLog(run_);
        return result;
    }

    // The prepared targets written when every step before them worked,
    // else forgotten without a write.
    ErrorCode finishFru(ErrorCode result) {
        if (!fruPrepared_)
            return result;
        if (result != ErrorCode::kSuccess) {
            callService(services_.commitFru, false);
            return result;
        }
        if (const ErrorCode opened = openRunLog(run_, RunLogKind::Fru, true);
            opened != ErrorCode::kSuccess) {
            callService(services_.commitFru, false);
            return run_.report(opened);
        }
        result = callService(services_.commitFru, true);
        closeRunLog(run_);
        return result;
    }

    // A target that skips a differing device passes over the next target
    // too (the two supplies of a redundant pair).
    ErrorCode prepareFruTargets() {
        auto& targets = work_.targets();
        for (auto it = targets.begin(); it != targets.end(); ++it) {
            work_.setCurrentTarget(*it);
            ErrorCode result = callService(services_.prepareFru, *it);
            if (it->skipIfDifferent && result == ErrorCode::kHeaderAreaDiffers) {
                script_.lib().say("Corrupt FRU not found, skipping to next power supply.\n");
                if (std::next(it) == targets.end())
                    break;
                ++it;
                recordSkippedFru(run_, *it, "paired_target_skipped");
                continue;
            }
            if (result != ErrorCode::kSuccess)
                return result;
        }
        return ErrorCode::kSuccess;
    }

    ScriptServices::Names names() const { return names_; }

    // An mBMC step's failure, reported here: nobody reports after the
    // carrying out.
    ErrorCode reported(ErrorCode result) {
        return result != ErrorCode::kSuccess ? run_.report(result) : result;
    }

    ScriptInterpreter& script_;
    RunContext& run_;
    ScriptWork& work_;
    ScriptServices& services_;
    std::vector<std::string> names_;
    bool fruPrepared_ = false;
};

} // namespace

ErrorCode carryOutWork(ScriptInterpreter& script) {
    return WorkRun(script).run();
}

} // namespace pellam
