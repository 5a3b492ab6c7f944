#pragma once

#include "core/prg_error.h"
#include "fru/fru_image.h"
#include "fru/fru_target.h"

namespace pellam {

class LibFunct;

// The MultiRecord list a target writes, record by record: the file's record
// where the target writes that record, else the device's, up to the
// end-of-list record; no record may be written after it. 0 with the list in
// `file.multiRecords` (`takenFromFile` set when a record came from the
// file), or kParsingDescriptionFile after the "Unable to process FRUAREA
// command" lines on the console.
ErrorCode MergeMultiRecordList(LibFunct& console, const FruTarget& target, bool fileValuesOnly,
                               FruImage& file, const FruImage& device, bool& takenFromFile);

} // namespace pellam
