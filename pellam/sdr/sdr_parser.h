#pragma once

#include "input/description_header.h"
#include "input/identification_block.h"
#include "sdr/sdr_file.h"

#include <cstdint>
#include <span>
#include <string>

namespace pellam {

// What reading an SDR description file gave. `code` is 0, a syntax error of
// the identification block, the header or the record list (not reported), or
// kParsingSdrFile after a record error: then `recordError` is that error and
// `recordNumber` the record's ordinal (counting _SDR_TYPE from 1).
struct SdrParseResult {
    ErrorCode code = ErrorCode::kSuccess;
    ErrorCode recordError = ErrorCode::kSuccess;
    std::uint32_t recordNumber = 0;
};

// Reads the identification block, the repository header and the records of
// an SDR description file. The records the names select are appended to
// `records` in file order: untagged records always, tagged ones when one of
// their tags matches one of `names`.
SdrParseResult parseSdrDescription(TokenReader& tokens, RunContext& run,
                                   std::span<const std::string> names, SdrRecordList& records,
                                   RepositoryHeader& header);

} // namespace pellam
