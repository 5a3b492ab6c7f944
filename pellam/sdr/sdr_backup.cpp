// The repository saved before a clear, and loaded back after a write or a
// read-back that failed.
#include "core/backup_file.h"
#include "core/text_format.h"
#include "sdr/sdr_display.h"
#include "sdr/sdr_file.h"
#include "sdr/sdr_parser.h"

#include <algorithm>

namespace pellam {
namespace {

constexpr std::uint16_t kFirstRecord = 0x0000;
constexpr std::size_t kVersionAt = 2; // record IDs are the repository's own

// The repository is reached through the BMC: its address names the backup.
std::string sdrBackupName(const std::tm& when) {
    return "SDR-IMBDEVICE-FF-20-" + backupTime(when) + ".SDR";
}

bool sameRecord(const SdrRecord& a, const SdrRecord& b) {
    return a.storedLength() == b.storedLength() &&
           std::equal(a.bytes.begin() + kVersionAt,
                      a.bytes.begin() + static_cast<std::ptrdiff_t>(a.storedLength()),
                      b.bytes.begin() + kVersionAt);
}

bool sameRecords(const SdrRecordList& a, const SdrRecordList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameRecord);
}

} // namespace

// The whole repository, without progress dots and with the transport kept
// quiet; an empty repository is one the first Get SDR finds "not present",
// whatever earlier reads of the run found. 0 or the read's code.
ErrorCode SDRFile::readQuietly(SdrRecordList& records) {
    const CompletionCodeReporting reporting = ccReporting();
    ccReporting().set(CompletionCodeReporting::State::NotYetEnabled);
    quietRead_ = true;
    ErrorCode read = ErrorCode::kSuccess;
    {
        const QuietTransport hush(proto_.state());
        read = readSdrRepository(kFirstRecord);
    }
    quietRead_ = false;
    ccReporting() = reporting;
    records = std::move(repositoryRecords_);
    repositoryRecords_.clear();
    return read;
}

// Writes `records` as a description file at the next free name after
// `path` and puts it on the disk. False when no file could be made whole.
bool SDRFile::writeBackupFile(const std::string& path, const SdrRecordList& records) {
    RunContext& run = this->run();
    auto file = createBackupFile(run, path, platform::Translation::Text, backupName_);
    if (!file)
        return false;
    const bool written = saveSdrAsText(run, records, *file) && file->sync();
    if (!file->close() || !written) {
        run.dos.remove(backupName_);
        backupName_.clear();
        return false;
    }
    return true;
}

// Loads the backup file as /SDR would and keeps its records in
// backupRecords_; false when it does not give back `records`. The run's
// description-format flags stay those of the package.
bool SDRFile::loadsBack(const SdrRecordList& records) {
    RunContext& run = this->run();
    const BmcFlags flags = run.bmc;
    FileRecord file;
    bool loaded = lib_.openInput(backupName_, file, OpenMode::Read) == ErrorCode::kSuccess;
    if (loaded) {
        TokenReader tokens(file);
        RepositoryHeader header;
        loaded = parseSdrDescription(tokens, run, {}, backupRecords_, header).code ==
                 ErrorCode::kSuccess;
        file.close();
    }
    run.bmc = flags;
    return loaded && sameRecords(backupRecords_, records);
}

ErrorCode SDRFile::backUpRepository() {
    RunContext& run = this->run();
    backupName_.clear();
    backupRecords_.clear();
    // Read twice: an answer that came back wrong once must not become what
    // a failure is undone with.
    SdrRecordList records;
    SdrRecordList again;
    ErrorCode read = readQuietly(records);
    if (read == ErrorCode::kSuccess)
        read = readQuietly(again);
    if (read == ErrorCode::kSuccess && !sameRecords(records, again))
        read = ErrorCode::kBmcResponseFailed;
    if (read != ErrorCode::kSuccess) {
        lib_.say("** The SDR repository could not be read for its backup.\n");
        lib_.say("Nothing was written to the SDR repository.\n");
        return run.report(read);
    }
    const std::string path = backupPath(run, sdrBackupName(run.clock.localTime()));
    if (!writeBackupFile(path, records)) {
        lib_.say(formatText("** The backup of the SDR repository could not be written to %s.\n",
                            path.c_str()));
        lib_.say("Nothing was written to the SDR repository.\n");
        return run.report(ErrorCode::kRunLogWriteFailed);
    }
    if (!loadsBack(records)) {
        lib_.say(formatText("** The SDR backup %s does not load back as the repository.\n",
                            backupName_.c_str()));
        lib_.say("Nothing was written to the SDR repository.\n");
        backupName_.clear();
        return run.report(ErrorCode::kRunLogWriteFailed);
    }
    lib_.say(formatText("SDR backup saved to %s\n", backupName_.c_str()));
    run.record.backupMade(backupHostPath(run, backupName_), backupName_);
    return ErrorCode::kSuccess;
}

void SDRFile::sayDamage(std::string_view failure) {
    lib_.say(formatText("** The SDR repository %.*s and may be damaged; its former\n"
                        "** records are in %s\n** (pellam /SDR %s loads them back).\n\n",
                        static_cast<int>(failure.size()), failure.data(), backupName_.c_str(),
                        backupName_.c_str()));
}

// Clears the repository again, writes the backup's records the way the
// package's were written and reads them back.
void SDRFile::restoreRepository() {
    lib_.say(formatText("Restoring the SDR repository from %s\n", backupName_.c_str()));
    fileRecords_ = backupRecords_;
    bool cleared = false;
    std::size_t written = 0;
    bool restored = clearAndWrite(cleared, written) == ErrorCode::kSuccess;
    if (restored) {
        SdrRecordList now;
        restored = readQuietly(now) == ErrorCode::kSuccess && sameRecords(now, backupRecords_);
    }
    TargetRecord* target = run().record.current();
    if (target != nullptr) {
        target->backupUsed = backupHostPath(run(), backupName_);
        target->restored = restored ? Restore::Restored : Restore::Failed;
    }
    if (!restored) {
        sayDamage("could not be restored");
        return;
    }
    lib_.say("The SDR repository was restored and verified: it holds what it held before.\n\n");
}

} // namespace pellam
