// /D SDR: the repository read, saved as a description file, and dumped.
#include "sdr/sdr_display.h"

#include "core/allocation_trace.h"
#include "core/text_format.h"
#include "sdr/sdr_json.h"

#include <memory>

namespace pellam {
namespace {

constexpr std::size_t kLinePositions = 16;
constexpr std::size_t kLinesPerRecord = 4;
// The dump shows at most this many bytes of a record.
constexpr std::size_t kMaxShownBytes = kLinePositions * kLinesPerRecord;
// The paging question comes before every third record.
constexpr std::size_t kRecordsPerPage = 3;

// One dump line: 16 positions from `start` as hex, then as characters; the
// positions past the record's end are blank.
std::string dumpLine(const SdrRecord& record, std::size_t start) {
    const std::size_t total = record.storedLength();
    std::string line;
    for (std::size_t i = start; i < start + kLinePositions; ++i)
        line += i < total ? formatText(" %02X", record.bytes[i]) : "   ";
    line += "   ";
    for (std::size_t i = start; i < start + kLinePositions; ++i) {
        if (i >= total) {
            line += "   ";
            continue;
        }
        const std::uint8_t byte = record.bytes[i];
        line += byte >= 0x21 && byte <= 0x7E ? static_cast<char>(byte) : '.';
    }
    return line + "\n";
}

// The lines of one record; true when it ended before the fourth line (the
// line just shown began with the record's last byte).
bool dumpRecord(LibFunct& lib, const SdrRecord& record) {
    const std::size_t last = record.storedLength() - 1;
    for (std::size_t line = 0; line < kLinesPerRecord; ++line) {
        const std::size_t start = line * kLinePositions;
        lib.say(dumpLine(record, start));
        if (start == last)
            return line + 1 < kLinesPerRecord;
    }
    return false;
}

// The names a save may be written to before it takes the save file's name:
// the same name with the extension $$$ beside it, and when that is taken,
// $00 to $FF. Each is made new (never an existing file or link), so a name
// planted beforehand only moves the save on to the next one.
constexpr int kSpareTemporaries = 256;

std::string temporaryName(std::string_view saveName, int spare) {
    const std::size_t slash = saveName.find_last_of("\\/:");
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = saveName.rfind('.');
    const std::size_t end = dot != std::string_view::npos && dot >= start ? dot : saveName.size();
    const std::string extension = spare < 0 ? std::string(".$$$") : formatText(".$%02X", spare);
    return std::string(saveName.substr(0, end)) + extension;
}

// Creates the temporary file of a save; its name lands in `temporary`.
ErrorCode createTemporary(RunContext& run, std::string_view saveName, FileRecord& file,
                          std::string& temporary) {
    for (int spare = -1; spare < kSpareTemporaries; ++spare) {
        temporary = temporaryName(saveName, spare);
        platform::OpenResult opened =
            run.dos.open(temporary, platform::FileMode::CreateNew, platform::Translation::Text);
        if (opened.file) {
            file.attach(std::move(opened.file));
            return ErrorCode::kSuccess;
        }
        if (opened.error != platform::DosError::FileExists)
            break;
    }
    return ErrorCode::kInputOpenFailed;
}

// A save file that cannot be opened, or cannot take the written text's place.
ErrorCode reportOpenFailure(RunContext& run, ErrorCode opened) {
    if (opened == ErrorCode::kInputOpenFailed && run.settings.saveNameIsDefault)
        return run.report(ErrorCode::kMasterSdrOpenFailed);
    return run.report(opened);
}

// Writes the repository into the save file. 0 or a reported code. The text
// goes to a temporary file first, so that a save that fails half-way (full
// disk, size limit) leaves neither a truncated file nor a lost old one.
ErrorCode saveRepository(LibFunct& lib, const SdrRecordList& records, std::string_view saveName) {
    RunContext& run = lib.run();
    std::string temporary;
    FileRecord file;
    const ErrorCode opened = createTemporary(run, saveName, file, temporary);
    if (opened != ErrorCode::kSuccess)
        return reportOpenFailure(run, opened);
    const bool written = saveSdrAsText(run, records, *file.file());
    const std::uint64_t size = file.file()->size();
    // A save file that did not reach the disk whole must not pass for one.
    if (!file.close() || !written) {
        run.dos.remove(temporary);
        return run.report(ErrorCode::kRunLogWriteFailed);
    }
    if (run.dos.replace(temporary, saveName) != platform::DosError::None) {
        run.dos.remove(temporary);
        return reportOpenFailure(run, ErrorCode::kInputOpenFailed);
    }
    // A repository too large for the loader's file-size limit is kept, but
    // the run fails: a backup that cannot be loaded back must not look like one.
    if (size > kMaxInputFileSize)
        return run.report(ErrorCode::kInvalidFileSize);
    return ErrorCode::kSuccess;
}

} // namespace

ErrorCode showSdrRecords(LibFunct& lib, const SdrRecordList& records, bool repositoryEmpty) {
    RunContext& run = lib.run();
    if (repositoryEmpty)
        return ErrorCode::kSuccess;
    lib.say("Displaying SDR area\n");
    PageStatus status = run.settings.pause ? PageStatus::More : PageStatus::NonStop;
    // The first record counts as following one that ended early.
    bool endedEarly = true;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const SdrRecord& record = records[index];
        if (record.storedLength() > kMaxShownBytes)
            return endedEarly ? run.report(ErrorCode::kSdrRecordLength) : ErrorCode::kSuccess;
        const std::size_t number = index + 1;
        if (number % kRecordsPerPage == 0) {
            status = lib.page(status);
            if (status == PageStatus::Stop)
                return ErrorCode::kSuccess;
        }
        lib.say(formatText("\nReading SDR Record #%d\n", static_cast<int>(number)));
        endedEarly = dumpRecord(lib, record);
    }
    return ErrorCode::kSuccess;
}

ErrorCode displaySdrRepository(SDRFile& sdr, std::string_view saveName) {
    LibFunct& lib = sdr.lib();
    RunContext& run = lib.run();
    lib.say("Reading SDR Repository.");
    const ErrorCode read = sdr.readSdrRepository(0x0000);
    ErrorCode saved = ErrorCode::kSuccess;
    if (!saveName.empty() && read == ErrorCode::kSuccess)
        saved = saveRepository(lib, sdr.repositoryRecords(), saveName);
    lib.say("\n");
    ErrorCode shown = read;
    if (read == ErrorCode::kSuccess && run.json != nullptr)
        writeSdrJson(run, sdr.repositoryRecords());
    else if (read == ErrorCode::kSuccess)
        shown = showSdrRecords(lib, sdr.repositoryRecords(), sdr.ccReporting().repositoryEmpty());
    else if (!sdr.readFailureSaid())
        shown = run.report(read);
    sdr.releaseRecords();
    return shown != ErrorCode::kSuccess ? shown : saved;
}

ErrorCode runSdrDisplay(LibFunct& lib, CProto& proto, std::string_view saveName) {
    RunContext& run = lib.run();
    auto sdr = std::make_unique<SDRFile>(lib, proto);
    traceAllocation(run, sizeof(SDRFile), sdr.get());
    const ErrorCode result = displaySdrRepository(*sdr, saveName);
    traceRelease(run, sizeof(SDRFile), sdr.get());
    return result;
}

} // namespace pellam
