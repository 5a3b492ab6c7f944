// The MultiRecord list a FRU target writes, merged from the description
// file's records and the device's.
#include "fru/multi_record_list.h"

#include "console/lib_funct.h"
#include "core/text_format.h"

namespace pellam {
namespace {

// Prints the FRUAREA line with the 1-based area number, then the given reason. It always returns
// kParsingDescriptionFile, so callers can return its result directly.
ErrorCode unable(LibFunct& console, std::size_t number, const std::string& reason) {
    console.print(formatText("** Unable to process FRUAREA command for MultiRecord Area %d.\n",
                             static_cast<int>(number)));
    console.print(reason);
    return ErrorCode::kParsingDescriptionFile;
}

} // namespace

ErrorCode MergeMultiRecordList(LibFunct& console, const FruTarget& target, bool fileValuesOnly,
                               FruImage& file, const FruImage& device, bool& takenFromFile) {
    CMultiRecordAreaList list;
    const CMultiRecordAreaList& fromFile = file.multiRecords;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < CMultiRecordAreaList::kMaxRecords; ++i) {
        const int number = static_cast<int>(i + 1);
        // A write flag on a slot picks the file's record for it; any other flag keeps the device's
        // record.
        const bool write = IsAreaWrite(target, area_flag::kFirstMultiRecord + i);
        const MultiRecordArea* record = write ? fromFile.at(i) : device.multiRecords.at(i);
        // When the chosen source has no record at this slot, the message names that source: the
        // file as too short, or the device's list as lacking an end-of-list record.
        if (record == nullptr) {
            return unable(console, i + 1,
                          write ? formatText("** FRU File contains less than %d Records.\n", number)
                                : std::string("** Missing EOL bit to indicate last Record.\n"));
        }
        // This only ever sets the flag, never clears it, so the caller's starting value carries
        // through.
        takenFromFile = takenFromFile || write;
        // Each pass adds exactly one record, so i always equals the list's size and set appends.
        list.set(i, *record);
        ++taken;
        if (!record->endOfList())
            continue;
        // No record may be written after the end of the list.
        for (std::size_t j = i + 1; j < CMultiRecordAreaList::kMaxRecords; ++j) {
            if (!IsAreaWrite(target, area_flag::kFirstMultiRecord + j))
                continue;
            if (fromFile.at(j) != nullptr)
                return unable(console, j + 1,
                              formatText("** MultiRecord Area %d already has the EOL bit set.\n",
                                         static_cast<int>(taken)));
            if (!fileValuesOnly)
                return unable(console, j + 1,
                              formatText("** FRU File contains less than %d Records.\n",
                                         static_cast<int>(j + 1)));
            break;
        }
        // file.multiRecords is replaced only on success. Every error path leaves it as it was.
        file.multiRecords = list;
        return ErrorCode::kSuccess;
    }
    // Reached when all 16 slots were filled without any end-of-list record.
    return unable(console, CMultiRecordAreaList::kMaxRecords,
                  "** Exceeds maximum allowed number of Records.\n");
}

} // namespace pellam
