/*
 * Sorts the event table's decoded rows and builds the info window's lines for one row. sortRows
 * cuts each shown row into fixed-width columns by the given widths, sorts the records by the
 * chosen key, then rebuilds each row from the formatted row number and the separators. It rewrites
 * model.rowTimes and model.rowNumbers in the same order, so index r of each still matches
 * model.rows[r]. infoLines splits a decoded row at its separators and may take the whole texts
 * from the row's detail slot.
 */
#include "sel/table_rows.h"

#include <algorithm>
#include <new>

namespace vantrel {
namespace {

constexpr std::uint32_t kRowNumberText = 168;
constexpr std::size_t kRawPiece = 77;
constexpr std::size_t kInfoPiece = 58;
constexpr std::size_t kInfoLineMax = 256;

struct SortRecord {
    std::int64_t number = 0;
    std::array<std::u16string, kDecodedColumns> texts; // columns 1 to 4 at [1..4]
    std::uint64_t time = 0;
};

// Stops at the first non-digit or once n reaches 2^40, so n * 10 stays within int64. For example,
// " 42x" gives 42, and an empty or all-space text gives 0.
std::int64_t leadingNumber(std::u16string_view text) {
    std::size_t i = text.find_first_not_of(u' ');
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && n < (std::int64_t{1} << 40);
         ++i)
        n = n * 10 + (text[i] - u'0');
    return n;
}

std::u16string ui16Number(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The piece is padded with spaces or cut to exactly `width`. A start past the row's end gives all
// spaces: row "ab", start 5, width 3 gives "   ".
std::u16string column(std::u16string_view row, std::size_t start, std::size_t width) {
    std::u16string text(row.substr(std::min(start, row.size()), width));
    text.resize(width, u' ');
    return text;
}

// An all-space text gives an empty string.
std::u16string trimmedEnd(std::u16string_view text) {
    const auto end = text.find_last_not_of(u' ');
    return std::u16string(text.substr(0, end == std::u16string_view::npos ? 0 : end + 1));
}

// n separators give n + 1 parts, and an empty row gives one empty part.
std::vector<std::u16string> splitAtSeparators(std::u16string_view row) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = row.find(kColumnSeparator, start)) != std::u16string_view::npos;
         start = at + 1)
        parts.push_back(trimmedEnd(row.substr(start, at - start)));
    parts.push_back(trimmedEnd(row.substr(start)));
    return parts;
}

std::u16string labelled(std::u16string_view label, std::u16string_view text) {
    std::u16string line(label);
    line += text;
    // Capped at kInfoLineMax - 1, which is 255 characters.
    line.resize(std::min(line.size(), kInfoLineMax - 1));
    return line;
}

// The text cut into 58-character pieces: the first on the labelled line,
// the others on continuation lines.
void wrapped(std::vector<std::u16string>& lines, std::u16string_view label,
             std::u16string_view text) {
    // The do-while loop means an empty text still gets its labelled line. A 130-character text
    // gives pieces at 0, 58 and 116, so three lines.
    std::size_t at = 0;
    do {
        lines.push_back(labelled(at == 0 ? label : u"                  :",
                                 text.substr(at, std::min(kInfoPiece, text.size() - at))));
        at += kInfoPiece;
    } while (at < text.size());
}

} // namespace

ViewerResult sortRows(SelModel& model, int sortColumn, const ColumnWidths& widths,
                      const UiText& ui) {
    // An out-of-range column leaves the model untouched and still reports kOk.
    if (sortColumn < 0 || sortColumn >= kDecodedColumns)
        return ViewerResult::kOk;
    // Only the first shownRows rows are sorted, never more than model.rows holds, and a negative
    // shownRows gives 0.
    const std::size_t rows =
        std::min(static_cast<std::size_t>(std::max(model.shownRows, 0)), model.rows.size());
    std::vector<SortRecord> records;
    try {
        records.resize(rows);
    } catch (const std::bad_alloc&) {
        return ViewerResult::kOutOfMemory;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const std::u16string& row = model.rows[r];
        std::size_t start = 0;
        // Column 0's text is not kept, because its key comes from rowNumberOf. The start still
        // moves past it: with widths[0] = 5, column 1 starts at 6.
        for (int c = 0; c < kDecodedColumns; ++c) {
            const auto width = static_cast<std::size_t>(std::max(widths[c], 0));
            if (c != 0)
                records[r].texts[c] = column(row, start, width);
            start += width + 1;
        }
        records[r].number = rowNumberOf(model, r);
        // A row without a kept time gets 0, so it sorts first when sorting by column 1.
        records[r].time = r < model.rowTimes.size() ? model.rowTimes[r] : 0;
    }
    std::stable_sort(records.begin(), records.end(), [&](const SortRecord& a, const SortRecord& b) {
        if (sortColumn == 0)
            return a.number < b.number;
        if (sortColumn == 1)
            return a.time < b.time;
        return a.texts[sortColumn] < b.texts[sortColumn];
    });
    model.rowTimes.resize(rows);
    model.rowNumbers.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        std::u16string line = column(ui.format(kRowNumberText, {records[r].number}), 0,
                                     static_cast<std::size_t>(std::max(widths[0], 0)));
        for (int c = 1; c < kDecodedColumns; ++c) {
            line.push_back(kColumnSeparator);
            line += records[r].texts[c];
        }
        std::u16string& row = model.rows[r];
        // The rebuilt row is padded with spaces so it is never shorter than the row it replaces.
        line.resize(std::max(line.size(), row.size()), u' ');
        row = line.substr(0, std::max(row.size(), line.size()));
        model.rowTimes[r] = records[r].time;
        model.rowNumbers[r] = static_cast<std::int32_t>(records[r].number);
    }
    return ViewerResult::kOk;
}

std::vector<std::u16string> infoLines(std::u16string_view row, std::int32_t number,
                                      const SelModel& model, bool fileView) {
    std::vector<std::u16string> lines;
    // A raw row is cut into 77-character pieces, and an empty row gives no lines.
    if (row.find(kColumnSeparator) == std::u16string_view::npos) {
        for (std::size_t at = 0; at < row.size(); at += kRawPiece)
            lines.emplace_back(row.substr(at, kRawPiece));
        return lines;
    }
    std::vector<std::u16string> columns = splitAtSeparators(row);
    // Resizing makes indexes 0 to 4 exist even with fewer separators, and any extra parts are
    // dropped.
    columns.resize(kDecodedColumns);
    std::u16string description = columns[3];
    const std::int64_t n = number > 0 ? number : leadingNumber(columns[0]);
    if (number > 0)
        columns[0] = ui16Number(number);
    // The slot is used only when its stored rowNumber equals n. A slot holding another record, or
    // an opened file's row, keeps the row's own texts.
    if (!fileView && n > 0 && static_cast<std::size_t>(n) < model.details.size() &&
        model.details[static_cast<std::size_t>(n)].rowNumber == n) {
        const EventDetail& detail = model.details[static_cast<std::size_t>(n)];
        description = detail.description();
        // The whole texts of the columns that cut them.
        for (std::size_t k = 0; k < kKeptColumns.size(); ++k)
            if (std::u16string whole = detail.cutColumn(k); !whole.empty())
                columns[static_cast<std::size_t>(kKeptColumns[k])] = std::move(whole);
    }
    lines.push_back(labelled(u"NUM               :", columns[0]));
    lines.push_back(labelled(u"TIME STAMP        :", columns[1]));
    wrapped(lines, u"SENSOR TYPE & NUM :", columns[2]);
    wrapped(lines, u"GENERATOR ID      :", columns[4]);
    wrapped(lines, u"EVENT DESCRIPTION :", description);
    return lines;
}

} // namespace vantrel
