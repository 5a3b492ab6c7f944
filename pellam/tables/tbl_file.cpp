/*
 * Parses a TBL file into a header and its selected records and writes those records into mBMC
 * memory. loadTblFile fills header_ and records_ through loadTableFile. programTblFile opens a
 * Table record in run_.record, marks it as an mBMC target and keeps an ActiveTarget for it. It
 * then loads, unlocks the mBMC and writes, with each step running only if the one before
 * succeeded. writeRecords counts records on run_.record.current().
 */
#include "tables/tbl_file.h"

#include "core/text_format.h"
#include "mbmc/mbmc_access.h"

namespace pellam {

CTBLFile::CTBLFile(LibFunct& lib, CProto& proto) : lib_(lib), proto_(proto), run_(lib.run()) {}

void CTBLFile::releaseRecords() {
    records_.clear();
    records_.shrink_to_fit();
    pieces_.clear();
    pieces_.shrink_to_fit();
}

ErrorCode CTBLFile::loadTblFile(std::string_view fileName, std::span<const std::string> names) {
    // Both the records and the header are emptied first, so nothing from an earlier load mixes
    // into this one.
    releaseRecords();
    header_ = {};
    return loadTableFile(lib_, fileName, kTblFileKind, names, header_.identification,
                         header_.storage, records_);
}

ErrorCode CTBLFile::programTblFile(std::string_view fileName, std::span<const std::string> names) {
    const std::size_t index = run_.record.open(TargetKind::Table, std::string(fileName));
    run_.record.at(index).mbmc = true;
    const ActiveTarget active(run_.record, index);
    ErrorCode result = loadTblFile(fileName, names);
    // The unlock is tried only after a good parse; its failure is reported through run_ before it
    // becomes the result.
    if (result == ErrorCode::kSuccess)
        if (const ErrorCode unlocked = unlockMbmc(proto_, lib_); unlocked != ErrorCode::kSuccess)
            result = run_.report(unlocked);
    if (result == ErrorCode::kSuccess)
        result = writeRecords();
    // Runs on every path, so the parsed records never outlive a programming run.
    releaseRecords();
    return result;
}

// Each record goes where the one before it ended (16-bit address, MS byte
// first in the file). The first failing write ends the table and is said:
// the memory access leaves its failures to its caller.
ErrorCode CTBLFile::writeRecords() {
    std::uint16_t address = header_.storage.start();
    ErrorCode failure = ErrorCode::kSuccess;
    int number = 1;
    TargetRecord& target = *run_.record.current();
    for (TableRecord& record : records_) {
        lib_.progress(formatText("Writing TBL Record #%d    \r", number++));
        // Set before the write is tried, so a target whose first record fails still counts as
        // written, while records counts only successes.
        target.written = true;
        std::uint8_t cc = 0;
        const ErrorCode written = mbmcMemoryAccess(
            proto_, address, record.data, MemoryAccess::Write, record.length, cc, ReadBack::Whole);
        // A transport success with a nonzero completion code still fails, as kBmcFlashFailed.
        if (written != ErrorCode::kSuccess || cc != 0) {
            failure = written != ErrorCode::kSuccess ? written : ErrorCode::kBmcFlashFailed;
            break;
        }
        // Records are packed back to back: starting at 0100h with lengths 16 and 8, the second
        // goes to 0110h and a third to 0118h. The cast keeps the address at 16 bits.
        address = static_cast<std::uint16_t>(address + record.length);
        ++target.records;
    }
    lib_.progressEnd();
    if (failure != ErrorCode::kSuccess)
        return run_.report(failure);
    return lib_.say("TBL file was successfully written!\n\n");
}

} // namespace pellam
