#pragma once

#include "sel/event_decoder.h"
#include "sel/sel_access.h"
#include "sel/sel_model.h"
#include "sel/viewer_result.h"

#include <array>
#include <cstdint>
#include <functional>

namespace vantrel {

struct SelReadSetup {
    std::array<std::int32_t, kDecodedColumns> columnWidths{};
    std::int32_t hexRowWidth = 150;
    // Interactive runs move the progress bar; command-line runs leave it empty.
    std::function<void(int percent)> progress = nullptr;
    // Rebuilds the event table view from the model (with the column header
    // when decoded); anything but 0 is returned as the read's result.
    std::function<ViewerResult(bool decoded)> rebuildTable = nullptr;
    // Keeps every record read, with its row, in the model's `records`.
    bool keepRecords = false;
};

// Reads the whole SEL into the model: decoded rows with the detail store,
// or raw rows. Results: 0; 2 the SEL is empty; 3, 4, 5 records skipped
// (unsupported revision, unknown type, both); -5; -7; the Get SEL Info and
// Get SEL Entry failures (the rows read before an entry failure are kept).
ViewerResult readLogDecoded(SelAccess& access, const DecodeContext& context,
                            const SelReadSetup& setup, SelModel& model);
// A read that succeeded becomes 1 (SEL nearly full) when less than 16 bytes
// are free.
ViewerResult withFullness(ViewerResult read, const SelInfo& info);

ViewerResult readLogRaw(SelAccess& access, const UiText& ui, const SelReadSetup& setup,
                        SelModel& model);

} // namespace vantrel
