#pragma once

#include "platform/dos.h"
#include "sel/event_decoder.h"
#include "sel/sel_model.h"
#include "sel/viewer_result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vantrel {

// The texts of the decoded table row of a record as the viewer shows them
// (before any column cuts them), UTF-8.
struct RowTexts {
    std::string timeStamp;
    std::string sensor;
    std::string description;
    std::string generator;
};
RowTexts rowTexts(const DecodeContext& context, const ReadRecord& record);

// One SEL record as a JSON object: its fields by name (as its record type
// lays them out), the time stamp raw and as ISO 8601, the decoded texts
// (null for a record the table leaves out) and the 16 raw bytes as hex.
nlohmann::ordered_json selRecordJson(const DecodeContext& context, const ReadRecord& record);

// Every record the read kept, one JSON object a line (JSON Lines), in the
// order read. -17 a write failed.
ViewerResult writeSelJsonLines(platform::DosFile& file, const DecodeContext& context,
                               const SelModel& model);

// Bytes as upper-case hex digits, two a byte, nothing between.
std::string hexBytes(std::span<const std::uint8_t> bytes);

} // namespace vantrel
