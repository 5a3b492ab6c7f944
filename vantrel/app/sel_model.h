#pragma once

#include "app/event_decoder.h"
#include "bmc/sel_commands.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// Longest full event description kept per row.
inline constexpr std::size_t kDetailTextMax = 255;

struct EventDetail {
    std::int32_t rowNumber = 0;
    std::u16string description;
};

// What a read of the SEL leaves: the event table rows (each row width + 5
// characters), the detail store of decoded reads (slot n belongs to the row
// numbered n; slot 0 stays unused), the skip counters and the last Get SEL
// Info.
struct SelModel {
    std::vector<std::u16string> rows;
    std::int32_t shownRows = 0;
    std::vector<EventDetail> details;
    std::int32_t unsupportedRevisions = 0;
    std::uint8_t lastEvmRev = 0;
    std::int32_t unknownTypes = 0;
    std::uint8_t lastRecordType = 0;
    sel_commands::SelInfo info;
};

} // namespace vantrel
