#pragma once

#include "resources/ui_text.h"
#include "sel/event_decoder.h"
#include "sel/sel_model.h"
#include "sel/viewer_result.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

using ColumnWidths = std::array<std::int32_t, kDecodedColumns>;

// Sorts the decoded rows by column 0 to 4 and writes them back in the
// decoded-row layout with the separators. Column 0 orders by the row's
// whole number (rowNumberOf); column 1 by the time each row keeps
// (rowTimes), so that the time stamp column orders by time and not by its
// date text; columns 2 to 4 by their text, character by character. Equal
// keys keep their order.
ViewerResult sortRows(SelModel& model, int column, const ColumnWidths& widths, const UiText& ui);

// The lines the info window shows for a row as stored in the event table:
// a row without separators (raw) in pieces of 77 characters; a decoded row
// as labelled lines, the description taken from the detail slot of its
// number. A row of an opened file (`fileView`), or one whose slot is empty,
// shows its own column 3: the detail store belongs to the last SEL read.
// `number` is the row's whole record number (rowNumberOf), shown on the
// NUM line and naming the detail slot; 0 reads it from column 0.
std::vector<std::u16string> infoLines(std::u16string_view row, std::int32_t number,
                                      const SelModel& model, bool fileView);

} // namespace vantrel
