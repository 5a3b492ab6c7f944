#pragma once

#include "app/event_decoder.h"
#include "app/sel_model.h"
#include "app/viewer_result.h"
#include "platform/dos.h"
#include "resources/ui_text.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vantrel {

// Widest row a saved decoded file may hold (the sum of its field lengths).
inline constexpr std::int32_t kSavedRowWidthMax = 250;
inline constexpr std::int32_t kRawRowWidth = 150;

// How the table is saved or what an opened file held.
struct SavedLayout {
    bool decoded = true;
    std::array<std::int32_t, kDecodedColumns> columnWidths{};
    // Interactive runs move the progress bar; command-line runs leave it empty.
    std::function<void(int percent)> progress = nullptr;
};

// Writes the event table as a saved SEL text file: five header lines from
// the last SEL information, an empty line, the column headings (decoded
// only) and one line per row, each line ending 0Dh 0Dh 0Ah; in decoded rows
// the column boundaries become tabs. -11 the file cannot be created, -17 a
// write failed (what was written stays).
ViewerResult saveTable(platform::Dos& dos, std::string_view path, const UiText& ui,
                       const SelModel& model, const SavedLayout& layout);

// Reads a saved file back into the model's rows; `layout` receives the
// file's mode and, for a decoded file, its field widths. -11 not opened,
// -12 not a saved file, -13 no entries, -14 rows wider than 250, -15 a row
// whose tabs stand elsewhere than in the first row (the rows before it are
// kept), -5 out of memory. The detail store is left alone.
ViewerResult openSavedFile(platform::Dos& dos, std::string_view path, const UiText& ui,
                           SelModel& model, SavedLayout& layout);

} // namespace vantrel
