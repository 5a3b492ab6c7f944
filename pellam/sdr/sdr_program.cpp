// Programming the SDR repository from a description file: load, clear and
// write, read back and compare.
#include "core/allocation_trace.h"
#include "mbmc/mbmc_access.h"
#include "sdr/sdr_file.h"
#include "sdr/sdr_parser.h"

#include <algorithm>
#include <memory>

namespace pellam {
namespace {

// Where the read-back starts on an mBMC that keeps its own records in front
// of the loaded ones, when this run wrote nothing.
constexpr std::uint16_t kMbmcCompareStart = 0x000A;
constexpr std::uint16_t kFirstRecord = 0x0000;
constexpr std::size_t kVersionAt = 2; // records are compared from the SDR version on

} // namespace

// Opens and parses the file into fileRecords_; reports what goes wrong.
ErrorCode SDRFile::loadDescription(std::string_view fileName, std::span<const std::string> names) {
    RunContext& run = this->run();
    FileRecord file;
    const ErrorCode opened = lib_.openInput(fileName, file, OpenMode::Read);
    if (opened == ErrorCode::kInputOpenFailed)
        return run.report(ErrorCode::kSdrOpenFailed);
    if (opened != ErrorCode::kSuccess)
        return opened;
    TokenReader tokens(file);
    RepositoryHeader header;
    const SdrParseResult parsed = parseSdrDescription(tokens, run, names, fileRecords_, header);
    file.close();
    // A record error is said as the record's number; the parse failure follows.
    if (parsed.recordError != ErrorCode::kSuccess)
        run.report(ErrorCode::kInvalidSdrRecord, parsed.recordNumber);
    return parsed.code == ErrorCode::kSuccess ? ErrorCode::kSuccess : run.report(parsed.code);
}

// Over KCS the whole repository is read. The mBMC may keep records of its own
// in front: with bit 0 of its configuration byte set, the read starts at the
// first record this run wrote (in compare-only mode at 000Ah).
std::uint16_t SDRFile::readBackStart() {
    RunContext& run = this->run();
    if (run.bmc.interfaceKind != InterfaceKind::Mbmc)
        return kFirstRecord;
    std::array<std::uint8_t, 1> config{};
    std::uint8_t completionCode = 0;
    if (mbmcMemoryAccess(proto_, kMbmcConfigAddress, config, MemoryAccess::Read, 1, completionCode,
                         ReadBack::Whole) != ErrorCode::kSuccess ||
        completionCode != 0 || (config[0] & kMbmcSdrStartBit) == 0)
        return kFirstRecord;
    if (run.compareOnly)
        return kMbmcCompareStart;
    return run.firstSdrRecordId.value_or(kFirstRecord);
}

// Same number of records; each with the same length byte and the same bytes
// from the SDR version on (the repository assigns the record IDs).
bool SDRFile::repositoryMatchesFile() const {
    return std::equal(fileRecords_.begin(), fileRecords_.end(), repositoryRecords_.begin(),
                      repositoryRecords_.end(), [](const SdrRecord& file, const SdrRecord& stored) {
                          return file.bodyLength() == stored.bodyLength() &&
                                 std::equal(file.bytes.begin() + kVersionAt,
                                            file.bytes.begin() +
                                                static_cast<std::ptrdiff_t>(file.storedLength()),
                                            stored.bytes.begin() + kVersionAt);
                      });
}

// Reads the repository back and compares. A read that ends early says its
// cause once (a transport failure has said it already); the comparison then
// fails.
ErrorCode SDRFile::verify(ErrorCode failed) {
    RunContext& run = this->run();
    lib_.say("Reading SDR Repository.");
    const ErrorCode read = readSdrRepository(readBackStart());
    lib_.say("\n");
    if (read != ErrorCode::kSuccess && read != ErrorCode::kAlreadyReported &&
        read != ErrorCode::kBmcResponseFailed && read != ErrorCode::kBmcSendFailed)
        run.report(read);
    const bool matches = repositoryMatchesFile();
    if (TargetRecord* target = run.record.current(); target != nullptr && run.compareOnly)
        target->compared = matches ? Comparison::Equal : Comparison::Differ;
    else if (target != nullptr)
        target->verified = matches;
    if (!matches)
        return run.report(run.compareOnly ? ErrorCode::kSdrMismatch : ErrorCode::kSdrWriteFailed);
    if (failed != ErrorCode::kSuccess)
        return failed;
    return lib_.say(run.compareOnly ? "SDR file was successfully compared!\n\n"
                                    : "SDR file was successfully written!\n\n");
}

ErrorCode SDRFile::programSdrFile(std::string_view fileName, std::span<const std::string> names) {
    RunContext& run = this->run();
    const std::size_t index = run.record.open(TargetKind::Sdr, std::string(fileName));
    TargetRecord& target = run.record.at(index);
    target.mbmc = run.bmc.interfaceKind == InterfaceKind::Mbmc;
    target.action = run.compareOnly ? TargetAction::Compare : TargetAction::Write;
    const ActiveTarget active(run.record, index);
    releaseRecords();
    ErrorCode result = loadDescription(fileName, names);
    if (result == ErrorCode::kSuccess) {
        // The first failure of the clear or the writing decides the run,
        // whatever the read-back finds; the programmed mark needs a record
        // that was actually written.
        ErrorCode failed = ErrorCode::kSuccess;
        if (fileRecords_.empty() && !run.compareOnly) {
            // Every record tagged for another board: clearing the repository
            // for nothing would only lose what it holds.
            lib_.print("No Sensor Data Record of the file is selected; the repository is left as "
                       "it is.\n");
            releaseRecords();
            target.skipped = "no_record_selected";
            return run.report(ErrorCode::kSdrWriteFailed);
        }
        if (run.compareOnly) {
            run.programmed = false;
        } else {
            if (const ErrorCode saved = backUpRepository(); saved != ErrorCode::kSuccess) {
                releaseRecords();
                return saved;
            }
            failed = clearAndWrite(target.written, target.records);
            if (target.records > 0)
                run.programmed = true;
        }
        if (run.settings.noVerify)
            result = failed != ErrorCode::kSuccess
                         ? failed
                         : lib_.say("Sensor Data Records written, but not validated.\n\n");
        else
            result = verify(failed);
        // The clear has run: whatever failed since, the backup goes back.
        if (result != ErrorCode::kSuccess && !backupName_.empty())
            restoreRepository();
    }
    releaseRecords();
    return result;
}

ErrorCode SDRFile::checkSdrFile(std::string_view fileName, std::span<const std::string> names) {
    releaseRecords();
    const ErrorCode result = loadDescription(fileName, names);
    releaseRecords();
    return result;
}

// The command line gives no SDR names: tagged records are left out.
ErrorCode runSdrProgramming(LibFunct& lib, CProto& proto, std::string_view fileName) {
    RunContext& run = lib.run();
    auto sdr = std::make_unique<SDRFile>(lib, proto);
    traceAllocation(run, sizeof(SDRFile), sdr.get());
    const ErrorCode result = sdr->programSdrFile(fileName, {});
    traceRelease(run, sizeof(SDRFile), sdr.get());
    return result;
}

} // namespace pellam
