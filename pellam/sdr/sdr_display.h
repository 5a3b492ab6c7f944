#pragma once

#include "sdr/sdr_file.h"

#include <string_view>

namespace pellam {

// /D SDR: reads the whole repository, saves it as an SDR description file
// when `saveName` is not empty, and shows every record as a hex and
// character dump. 0 or a reported code.
ErrorCode displaySdrRepository(SDRFile& sdr, std::string_view saveName);

// The /D SDR mode's work: creates the repository object for the run (traced
// with /MA), displays and releases it.
ErrorCode runSdrDisplay(LibFunct& lib, CProto& proto, std::string_view saveName);

// The dump of the records read from the repository, with the paging question
// before every third record under /P. Nothing when the repository was found
// empty (`repositoryEmpty`, the transport's completion-code reporting
// state). 0, or kSdrRecordLength (reported) for a record longer than the
// dump shows.
ErrorCode showSdrRecords(LibFunct& lib, const SdrRecordList& records, bool repositoryEmpty);

// Writes `records` into the open `file` as an SDR description file: header,
// one block per record, then the header again in place with the version text
// of the last OEM record and the data length. False when a write failed.
bool saveSdrAsText(const RunContext& run, const SdrRecordList& records, platform::DosFile& file);

} // namespace pellam
