#pragma once

#include "platform/dos.h"
#include "sel/event_decoder.h"
#include "sel/sel_model.h"
#include "sel/viewer_result.h"

#include <string>
#include <string_view>

namespace vantrel {

// The header row of the CSV save: fixed names, whatever the language.
inline constexpr std::string_view kCsvHeader =
    "row,record_id,time_stamp,sensor,description,generator";

// One CSV field (RFC 4180): quoted when it holds a comma, a quote, a
// carriage return or a line feed, each quote doubled.
std::string csvField(std::string_view text);

// The decoded event table as CSV: the header row, then one row per table
// row in the table's order, the texts whole (UTF-8), lines ended by CR LF.
// -17 a write failed.
ViewerResult writeSelCsv(platform::DosFile& file, const DecodeContext& context,
                         const SelModel& model);

} // namespace vantrel
