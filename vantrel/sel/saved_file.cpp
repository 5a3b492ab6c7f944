/*
 * Saves the event table as a text file and reads such files back into the model. Saving writes a
 * header, an empty line, a heading line for decoded tables, then one line per row, through a
 * Writer that stops at the first failed write, into a temporary that saveFileWith renames over the
 * target. Opening reads the whole file, splits it at the first line end it finds, picks the
 * language whose entry-count line matches and checks the header. For decoded files it takes the
 * column widths from the first row's tabs and requires every later row to have its tabs in the
 * same places.
 */
#include "sel/saved_file.h"

#include <new>
#include <numeric>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr std::string_view kLineEnd = "\r\r\n";
constexpr std::size_t kHeaderLineMax = 255;
// The largest entry count readHeader accepts; a larger or negative count marks the file as not a
// saved file.
constexpr std::int64_t kMostRows = 0xFFFF;
// textOf cuts a line at its first CR, so stray CRs in a file with mixed line ends never reach the
// fields.
constexpr char kCarriageReturn = '\r';

namespace text {
constexpr std::uint32_t kVersion = 97;
constexpr std::uint32_t kEntries = 98;
constexpr std::uint32_t kLastAddition = 99;
constexpr std::uint32_t kLastErase = 100;
constexpr std::uint32_t kFreeSpace = 101;
constexpr std::uint32_t kFirstHeading = 128; // 128 to 131, then 17
constexpr std::uint32_t kGeneratorHeading = 17;
} // namespace text

// Puts a blank before each tab. openSavedFile recognises a decoded file by a seventh line that
// starts with this same text, so writing and reading must build it alike.
std::string headingLine(const UiText& ui) {
    return narrowText(formatUi(u"%s \t%s \t%s \t%s \t%s",
                               {ui.text(text::kFirstHeading), ui.text(text::kFirstHeading + 1),
                                ui.text(text::kFirstHeading + 2), ui.text(text::kFirstHeading + 3),
                                ui.text(text::kGeneratorHeading)}));
}

std::int32_t widthSum(const SavedLayout& layout) {
    return std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0);
}

class Writer {
  public:
    explicit Writer(platform::DosFile& file) : file_(file) {}
    // Cuts the text to `most` characters, then writes it and its line end. Once a write fails, ok_
    // stays false and no later line is written, so a single check at the end covers them all.
    bool line(std::string text, std::size_t most) {
        text.resize(std::min(text.size(), most));
        ok_ = ok_ && file_.write(text) && file_.write(kLineEnd);
        return ok_;
    }
    bool ok() const { return ok_; }

  private:
    platform::DosFile& file_;
    bool ok_ = true;
};

bool writeHeader(Writer& out, const UiText& ui, const SelModel& model) {
    const sel_commands::SelInfo& info = model.info;
    return out.line(narrowText(ui.format(text::kVersion, {std::int64_t{info.version & 0x0F},
                                                          std::int64_t{info.version >> 4}})),
                    kHeaderLineMax) &&
           out.line(narrowText(ui.format(text::kEntries, {std::int64_t{model.shownRows}})),
                    kHeaderLineMax) &&
           out.line(
               narrowText(ui.format(text::kLastAddition, {formatTimeStamp(ui, info.additionTime)})),
               kHeaderLineMax) &&
           out.line(narrowText(ui.format(text::kLastErase, {formatTimeStamp(ui, info.eraseTime)})),
                    kHeaderLineMax) &&
           out.line(narrowText(ui.format(text::kFreeSpace, {std::int64_t{info.freeBytes}})),
                    kHeaderLineMax) &&
           out.line({}, kHeaderLineMax);
}

// The line end a file uses, found at its first line end: the viewer's own
// CR CR LF, or CR LF, LF or CR after an editor or a copy changed them.
std::string_view lineEndOf(std::string_view bytes) {
    // Example: for the bytes a, CR, LF, b, the first end is at 1 and CR LF matches. A file with
    // neither CR nor LF is a single line, so the LF returned then never splits anything.
    const std::size_t at = bytes.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return "\n";
    for (const std::string_view end : {std::string_view("\r\r\n"), std::string_view("\r\n")})
        if (bytes.substr(at).starts_with(end))
            return end;
    return bytes[at] == '\n' ? "\n" : "\r";
}

// The file's lines, split at the line end the file uses.
std::vector<std::string> readLines(platform::DosFile& file) {
    std::vector<std::string> lines;
    std::string bytes;
    std::array<std::uint8_t, 4096> buffer{};
    for (std::size_t got; (got = file.read(buffer)) > 0;)
        bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
    const std::string_view lineEnd = lineEndOf(bytes);
    std::size_t start = 0;
    // Empty lines between two ends are kept, such as the header's sixth line, but a line end at
    // the very end of the file adds no empty last line.
    while (start < bytes.size()) {
        std::size_t end = bytes.find(lineEnd, start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.emplace_back(bytes, start, end - start);
        start = end + lineEnd.size();
    }
    return lines;
}

std::string_view textOf(std::string_view line) {
    return line.substr(0, std::min(line.find(kCarriageReturn), line.size()));
}

bool scans(const UiText& ui, std::uint32_t number, std::string_view line, std::string_view kind,
           std::vector<UiScanned>& values) {
    return scanUi(narrowText(ui.text(number)), textOf(line), kind, values) == 1;
}

// Lines 2 to 6; the row count, or the failure.
ViewerResult readHeader(const std::vector<std::string>& lines, const UiText& ui,
                        std::int64_t& rows) {
    std::vector<UiScanned> values;
    if (lines.size() < 6 || !scans(ui, text::kEntries, lines[1], "d", values))
        return ViewerResult::kNotASavedFile;
    rows = std::get<std::int64_t>(values[0]);
    if (!scans(ui, text::kLastAddition, lines[2], "s", values) ||
        !scans(ui, text::kLastErase, lines[3], "s", values) ||
        !scans(ui, text::kFreeSpace, lines[4], "d", values) || !textOf(lines[5]).empty() ||
        rows < 0 || rows > kMostRows)
        return ViewerResult::kNotASavedFile;
    // A count of 0 is a valid but empty file; openSavedFile returns before allocating any rows.
    return rows == 0 ? ViewerResult::kSavedFileEmpty : ViewerResult::kOk;
}

// The language whose entry-count line (string 98) matches line 2: the
// viewer's own, else the first of the others; the own one when none does
// (the header check then fails in its words).
const UiText& headerLanguage(const std::vector<std::string>& lines, const UiText& own,
                             std::span<const UiText> others) {
    std::vector<UiScanned> values;
    if (lines.size() < 2 || scans(own, text::kEntries, lines[1], "d", values))
        return own;
    for (const UiText& other : others)
        if (scans(other, text::kEntries, lines[1], "d", values))
            return other;
    return own;
}

std::vector<std::size_t> tabPositions(std::string_view line) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '\t')
            at.push_back(i);
    return at;
}

std::size_t digitsOf(std::int64_t n) {
    return std::to_string(n).size();
}

// Column 0 of a saved file: as wide as the layout's, or wider when a row's
// whole number needs more digits, so that every row keeps its number.
std::size_t savedNumberWidth(const SelModel& model, const SavedLayout& layout) {
    // A negative layout width counts as 0. Example: a width of 3 and row numbers up to 12345 give
    // 5. Raw tables keep the layout width.
    std::size_t width = static_cast<std::size_t>(std::max(layout.columnWidths[0], 0));
    if (!layout.decoded)
        return width;
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.shownRows); ++i)
        width = std::max(width, digitsOf(rowNumberOf(model, i)));
    return width;
}

// A decoded row as saved: the whole number in column 0, then the other
// columns with a tab at each column boundary.
std::string savedRow(const SelModel& model, std::size_t index, const SavedLayout& layout,
                     std::size_t numberWidth) {
    const std::string row = narrowText(model.rows[index]);
    const auto own = static_cast<std::size_t>(std::max(layout.columnWidths[0], 0));
    const std::int32_t number = rowNumberOf(model, index);
    // A row without a positive number keeps its own column 0 text, cut to the column width;
    // padding to numberWidth keeps it aligned with the numbered rows.
    std::string line =
        number > 0 ? std::to_string(number) : row.substr(0, std::min(own, row.size()));
    line.resize(numberWidth, ' ');
    line += '\t';
    // Skips column 0 and the boundary cell that follows it.
    std::string rest = row.substr(std::min(own + 1, row.size()));
    std::size_t at = 0;
    // Each boundary cell after columns 1 to the last but one becomes a tab. Example: widths 10 and
    // 8 put tabs at rest[10] and rest[19], because at also steps over each boundary; a row too
    // short for a boundary gets no tab there.
    for (int i = 1; i < kDecodedColumns - 1; ++i) {
        at += static_cast<std::size_t>(std::max(layout.columnWidths[i], 0));
        if (at < rest.size())
            rest[at] = '\t';
        ++at;
    }
    return line + rest;
}

// The widths of an opened decoded file, from its first row's fields:
// column 0 keeps the width the caller asked for (the settings'), or the
// field's. Rows wider than any settings allow (columns 1 to 4 above 250,
// the last field's closing blank included) give -14.
ViewerResult fileLayout(std::string_view row, const std::vector<std::size_t>& tabs,
                        SavedLayout& layout) {
    std::size_t start = 0;
    std::int32_t rest = 0;
    const std::int32_t asked = layout.columnWidths[0];
    for (int i = 0; i < kDecodedColumns; ++i) {
        const std::size_t end = i < kDecodedColumns - 1 ? tabs[i] : row.size();
        layout.columnWidths[i] = static_cast<std::int32_t>(end - start);
        if (i > 0)
            rest += layout.columnWidths[i];
        start = end + 1;
    }
    // Only columns 1 onward count toward kSavedRowWidthMax.
    if (rest > kSavedRowWidthMax)
        return ViewerResult::kSavedRowsTooWide;
    // Example: a first field of 5 characters with 3 asked gives width 3; with 0 asked it stays 5.
    if (asked > 0)
        layout.columnWidths[0] = asked;
    return ViewerResult::kOk;
}

std::int32_t numberOfField(std::string_view field) {
    std::size_t i = field.find_first_not_of(' ');
    std::int64_t n = 0;
    // Skips leading blanks and reads digits until a non-digit or until the value passes 0xFFFF.
    // Example: "  123 " gives 123, while "70000" stops at 70000 and gives 0, as does an all-blank
    // field.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9' && n <= 0xFFFF; ++i)
        n = n * 10 + (field[i] - '0');
    return n > 0xFFFF ? 0 : static_cast<std::int32_t>(n);
}

// One row of an opened file into row `index`: a decoded row's number is
// kept whole and column 0 laid out at the layout's width, the tabs become
// blanks; a raw row is stored as it is.
void storeOpenedRow(const UiText& ui, std::string_view line, bool decoded,
                    const SavedLayout& layout, SelModel& model, std::size_t index) {
    std::u16string& row = model.rows[index];
    // Raw rows are cut to the preset row length and all get the same time key, the one for
    // 0xFFFFFFFF.
    if (!decoded) {
        const std::u16string wide =
            widenText(std::string(line.substr(0, std::min(line.size(), row.size()))));
        row.replace(0, wide.size(), wide);
        model.rowTimes[index] = timeOrderKey(0xFFFFFFFF);
        return;
    }
    const std::size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    // The whole number is stored even when column 0 is narrower. Example: field 12345 at width 3
    // shows 123 but stores 12345.
    model.rowNumbers[index] = numberOfField(field);
    std::string text(
        field.substr(0, std::min(field.size(), static_cast<std::size_t>(layout.columnWidths[0]))));
    text.resize(static_cast<std::size_t>(layout.columnWidths[0]), ' ');
    // This blank restores the boundary cell after column 0, and the tab-to-blank loop restores the
    // others.
    text += ' ';
    text += line.substr(tab + 1);
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    // A decoded row keeps its four boundary cells besides the fields.
    const std::size_t keep = std::min(text.size(), row.size() - 1);
    const std::u16string wide = widenText(text.substr(0, keep));
    row.replace(0, wide.size(), wide);
    // The time key is read from column 1's cells, which start one past column 0 and its boundary.
    const auto timeAt = static_cast<std::size_t>(layout.columnWidths[0]) + 1;
    model.rowTimes[index] = timeKeyOfText(
        ui, std::u16string_view(wide).substr(std::min(wide.size(), timeAt),
                                             static_cast<std::size_t>(layout.columnWidths[1])));
}

} // namespace

ViewerResult writeSavedTable(platform::DosFile& file, const UiText& ui, const SelModel& model,
                             const SavedLayout& layout) {
    Writer out(file);
    const std::size_t numberWidth = savedNumberWidth(model, layout);
    const auto widened =
        numberWidth - static_cast<std::size_t>(std::max(layout.columnWidths[0], 0));
    // Every decoded line is cut at the sum of the widths plus 5, plus the digits column 0 gained.
    // Example: widths summing to 200, with column 0 widened from 3 to 5, give 207.
    const auto rowMost = static_cast<std::size_t>(widthSum(layout) + 5) + widened;
    bool ok =
        writeHeader(out, ui, model) && (!layout.decoded || out.line(headingLine(ui), rowMost));
    for (std::int32_t i = 0; ok && i < model.shownRows; ++i) {
        // The percentage reaches 100 at the last row. The loop does not run when shownRows is 0,
        // so nothing divides by zero.
        if (layout.progress)
            layout.progress((i + 1) * 100 / model.shownRows);
        const auto index = static_cast<std::size_t>(i);
        std::string row = layout.decoded ? savedRow(model, index, layout, numberWidth)
                                         : narrowText(model.rows[index]);
        const std::size_t most = layout.decoded ? rowMost : row.size();
        ok = out.line(std::move(row), most);
    }
    return ok ? ViewerResult::kOk : ViewerResult::kFileWriteFailed;
}

std::string temporaryNameOf(std::string_view path) {
    // Only the last path component's extension is replaced, so a dot in a directory name stays.
    // Example: C:\LOGS.D\SEL gives C:\LOGS.D\SEL.$$$, and SEL.TXT gives SEL.$$$.
    const std::size_t slash = path.find_last_of("\\/:");
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const std::size_t end = dot != std::string_view::npos && dot >= start ? dot : path.size();
    return std::string(path.substr(0, end)) + ".$$$";
}

ViewerResult saveTable(platform::Dos& dos, std::string_view path, const UiText& ui,
                       const SelModel& model, const SavedLayout& layout) {
    return saveFileWith(dos, path, [&](platform::DosFile& file) {
        return writeSavedTable(file, ui, model, layout);
    });
}

ViewerResult saveFileWith(platform::Dos& dos, std::string_view path, const FileWriter& write) {
    // Written beside the file and renamed over it: a failed save (full disk,
    // size limit) leaves the old file whole, and the new one is created, not
    // opened through whatever link stands at either name.
    const std::string temporary = temporaryNameOf(path);
    // Removes any temporary left by an earlier failed save, since the new one is opened with
    // CreateNew.
    dos.remove(temporary);
    auto opened = dos.open(temporary, platform::FileMode::CreateNew, platform::Translation::Binary);
    if (!opened.file)
        return ViewerResult::kFileOpenFailed;
    const ViewerResult written = write(*opened.file);
    // A failed close counts as a failed write. The handle is released before the temporary is
    // renamed or removed.
    const bool closed = opened.file->close();
    opened.file.reset();
    if (written != ViewerResult::kOk || !closed) {
        dos.remove(temporary);
        return ViewerResult::kFileWriteFailed;
    }
    // A failed rename leaves the target as it was; the temporary is removed and the result is
    // kFileOpenFailed.
    if (dos.replace(temporary, path) != platform::DosError::None) {
        dos.remove(temporary);
        return ViewerResult::kFileOpenFailed;
    }
    return ViewerResult::kOk;
}

ViewerResult openSavedFile(platform::Dos& dos, std::string_view path, const UiText& own,
                           SelModel& model, SavedLayout& layout,
                           std::span<const UiText> otherLanguages) {
    auto opened = dos.open(path, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return ViewerResult::kFileOpenFailed;
    const std::vector<std::string> lines = readLines(*opened.file);
    opened.file->close();
    const UiText& ui = headerLanguage(lines, own, otherLanguages);
    std::int64_t count = 0;
    if (const ViewerResult header = readHeader(lines, ui, count); header != ViewerResult::kOk)
        return header;
    const bool decoded = lines.size() > 6 && textOf(lines[6]).starts_with(headingLine(ui));
    const std::size_t first = decoded ? 7 : 6;
    std::vector<std::size_t> tabs;
    if (decoded) {
        const std::string_view row = first < lines.size() ? textOf(lines[first]) : "";
        tabs = tabPositions(row);
        // A first row with any other tab count is rejected. Every later row must match these exact
        // tab positions.
        if (tabs.size() != kDecodedColumns - 1)
            return ViewerResult::kNotASavedFile;
        if (const ViewerResult laid = fileLayout(row, tabs, layout); laid != ViewerResult::kOk)
            return laid;
    }
    layout.decoded = decoded;
    const std::int32_t width = decoded ? widthSum(layout) : kRawRowWidth;
    try {
        // Each row is preset to width + 5 blanks, and storeOpenedRow writes over its start, so a
        // short line leaves blanks behind.
        model.rows.assign(static_cast<std::size_t>(count),
                          std::u16string(static_cast<std::size_t>(width + 5), u' '));
        model.rowNumbers.assign(static_cast<std::size_t>(count), 0);
        model.rowTimes.assign(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        clearRows(model);
        return ViewerResult::kOutOfMemory;
    }
    ViewerResult result = ViewerResult::kOk;
    std::int32_t shown = 0;
    // Lines past the header's count are ignored, and a file with fewer lines gives fewer rows.
    // Count is at least 1 here, so the percentage is always defined.
    for (std::size_t i = first; i < lines.size() && shown < count; ++i) {
        const std::string_view line = textOf(lines[i]);
        // Reading stops at a misaligned row; the rows before it are kept and the result reports
        // the misalignment.
        if (decoded && tabPositions(line) != tabs) {
            result = ViewerResult::kSavedRowMisaligned;
            break;
        }
        storeOpenedRow(ui, line, decoded, layout, model, static_cast<std::size_t>(shown));
        ++shown;
        if (layout.progress)
            layout.progress(static_cast<int>(shown * 100 / count));
    }
    model.shownRows = shown;
    model.rows.resize(static_cast<std::size_t>(shown));
    model.rowNumbers.resize(static_cast<std::size_t>(shown));
    model.rowTimes.resize(static_cast<std::size_t>(shown));
    return result;
}

} // namespace vantrel
