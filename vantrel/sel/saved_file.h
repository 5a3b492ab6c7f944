#pragma once

#include "platform/dos.h"
#include "resources/ui_text.h"
#include "sel/event_decoder.h"
#include "sel/sel_model.h"
#include "sel/viewer_result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

// Widest columns 1 to 4 a saved decoded file may hold (the sum of their
// field lengths, the last field's closing blank included); column 0 is
// as wide as its numbers need.
inline constexpr std::int32_t kSavedRowWidthMax = 250;
inline constexpr std::int32_t kRawRowWidth = 150;

// How the table is saved or what an opened file held.
struct SavedLayout {
    bool decoded = true;
    std::array<std::int32_t, kDecodedColumns> columnWidths{};
    // Interactive runs move the progress bar; command-line runs leave it empty.
    std::function<void(int percent)> progress = nullptr;
};

// Writes the event table as a saved SEL text: five header lines from the
// last SEL information, an empty line, the column headings (decoded only)
// and one line per row, each line ending 0Dh 0Dh 0Ah; in decoded rows the
// column boundaries become tabs and column 0 holds the row's whole number
// (the column widened for all rows when a number needs more digits). -17 a
// write failed.
ViewerResult writeSavedTable(platform::DosFile& file, const UiText& ui, const SelModel& model,
                             const SavedLayout& layout);

// The temporary a save is written to: the name with the extension $$$.
std::string temporaryNameOf(std::string_view path);

// What writes a save into its open file: 0 or -17.
using FileWriter = std::function<ViewerResult(platform::DosFile&)>;

// Saves to `path` what `write` writes: written to a new temporary beside it
// and renamed over it, as saveTable.
ViewerResult saveFileWith(platform::Dos& dos, std::string_view path, const FileWriter& write);

// Saves the table to `path` (writeSavedTable): written to a new temporary
// beside it and renamed over it, so a failed save leaves the old file (or
// none) and no link at either name is written through. -11 the file cannot
// be created or take its name, -17 a write failed (the temporary is gone).
ViewerResult saveTable(platform::Dos& dos, std::string_view path, const UiText& ui,
                       const SelModel& model, const SavedLayout& layout);

// Reads a saved file back into the model's rows, in any of the line-end
// spellings CR CR LF, CR LF, LF and CR; `layout` receives the file's mode
// and, for a decoded file, its field widths, column 0 at the width given
// in `layout` (when positive) and each row's whole number in rowNumbers.
// -11 not opened, -12 not a saved file, -13 no entries, -14 columns 1 to 4
// wider than 250, -15 a row
// whose tabs stand elsewhere than in the first row (the rows before it are
// kept), -5 out of memory. The detail store is left alone.
// A file saved under another language opens too: when its header is not
// in `ui`'s words, each of `otherLanguages` is tried in turn, and the one
// whose header line matches reads the whole file.
ViewerResult openSavedFile(platform::Dos& dos, std::string_view path, const UiText& ui,
                           SelModel& model, SavedLayout& layout,
                           std::span<const UiText> otherLanguages = {});

} // namespace vantrel
