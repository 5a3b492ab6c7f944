/*
 * Saves the viewer's event table as a text file and reads such a file back into a SelModel. Saving
 * writes, through Writer, a header of five formatted UI strings and an empty line, then an
 * optional heading line, then the rows with tabs at the column boundaries. Writer stops writing
 * after the first failed write. Reading loads the whole file and splits it into lines the way a C
 * text reader would. It checks the header against the same UI strings with scanUi, takes the
 * column widths from the first row's tabs and copies each row into preallocated, space-filled
 * model rows.
 */
#include "app/saved_file.h"

#include <new>
#include <numeric>
#include <vector>

namespace vantrel {
namespace {

// Every written line ends in CR CR LF; readLines drops only the CR before the LF, and textOf drops
// the one that is left.
constexpr std::string_view kLineEnd = "\r\r\n";
constexpr std::size_t kHeaderLineMax = 255;
constexpr std::size_t kReadLineMax = 255;
// A header entry count above this value means the file is not a saved file.
constexpr std::int64_t kMostRows = 0xFFFF;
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

std::string headingLine(const UiText& ui) {
    // The five column headings joined by a space and a tab. openSavedFile treats a file as decoded
    // when its seventh line starts with this same text, so the match only works when it is built
    // from the same UI strings.
    return narrowText(formatUi(u"%s \t%s \t%s \t%s \t%s",
                               {ui.text(text::kFirstHeading), ui.text(text::kFirstHeading + 1),
                                ui.text(text::kFirstHeading + 2), ui.text(text::kFirstHeading + 3),
                                ui.text(text::kGeneratorHeading)}));
}

std::int32_t widthSum(const SavedLayout& layout) {
    return std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0);
}

// The positions of the column boundaries of a decoded row.
std::vector<std::size_t> boundaries(const SavedLayout& layout) {
    std::vector<std::size_t> at;
    std::size_t position = 0;
    // Each boundary comes after a column's width and takes one cell itself: widths 10 and 8 put
    // boundaries at 10 and 19. A negative width counts as 0.
    for (int i = 0; i < kDecodedColumns - 1; ++i) {
        position += static_cast<std::size_t>(std::max(layout.columnWidths[i], 0));
        at.push_back(position++);
    }
    return at;
}

class Writer {
  public:
    explicit Writer(platform::DosFile& file) : file_(file) {}
    bool line(std::string text, std::size_t most) {
        // Text longer than the limit is cut; shorter text is never padded.
        text.resize(std::min(text.size(), most));
        // Once a write fails, ok_ stays false and the && skips every later write, so a failed save
        // stops at the first bad line.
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
    // The version byte is shown low nibble first, then high nibble: 0x51 gives 1 and 5.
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

// The file's lines as a C library reading text lines of at most 255 bytes
// gives them: CR LF read as LF, a longer line continued as the next one.
std::vector<std::string> readLines(platform::DosFile& file) {
    std::vector<std::string> lines;
    std::string bytes;
    std::array<std::uint8_t, 4096> buffer{};
    // The whole file is read into memory before it is split into lines.
    for (std::size_t got; (got = file.read(buffer)) > 0;)
        bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        else if (end > start && bytes[end - 1] == kCarriageReturn)
            --end;
        std::string_view line(bytes.data() + start, end - start);
        // A line over 255 bytes is cut into 255-byte pieces, each a separate list entry: 600 bytes
        // give 255, 255 and 90.
        while (line.size() > kReadLineMax) {
            lines.emplace_back(line.substr(0, kReadLineMax));
            line.remove_prefix(kReadLineMax);
        }
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

std::string_view textOf(std::string_view line) {
    // Cuts at the first CR; a line without one is kept whole.
    return line.substr(0, std::min(line.find(kCarriageReturn), line.size()));
}

bool scans(const UiText& ui, std::uint32_t number, std::string_view line, std::string_view kind,
           std::vector<UiScanned>& values) {
    // A line matches only when scanUi fills exactly one value.
    return scanUi(narrowText(ui.text(number)), textOf(line), kind, values) == 1;
}

// Lines 2 to 6; the row count, or the failure.
ViewerResult readHeader(const std::vector<std::string>& lines, const UiText& ui,
                        std::int64_t& rows) {
    std::vector<UiScanned> values;
    // lines[0], the version line, is not checked.
    if (lines.size() < 6 || !scans(ui, text::kEntries, lines[1], "d", values))
        return ViewerResult::kNotASavedFile;
    rows = std::get<std::int64_t>(values[0]);
    // The sixth line must be the empty header line, which reads back as a lone CR.
    if (!scans(ui, text::kLastAddition, lines[2], "s", values) ||
        !scans(ui, text::kLastErase, lines[3], "s", values) ||
        !scans(ui, text::kFreeSpace, lines[4], "d", values) || lines[5].empty() ||
        lines[5][0] != kCarriageReturn || rows < 0 || rows > kMostRows)
        return ViewerResult::kNotASavedFile;
    // A count of 0 is reported as an empty saved file, which openSavedFile returns before it
    // allocates any rows.
    return rows == 0 ? ViewerResult::kSavedFileEmpty : ViewerResult::kOk;
}

std::vector<std::size_t> tabPositions(std::string_view line) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '\t')
            at.push_back(i);
    return at;
}

} // namespace

ViewerResult saveTable(platform::Dos& dos, std::string_view path, const UiText& ui,
                       const SelModel& model, const SavedLayout& layout) {
    auto opened = dos.open(path, platform::FileMode::Write, platform::Translation::Binary);
    if (!opened.file)
        return ViewerResult::kFileOpenFailed;
    Writer out(*opened.file);
    // Decoded lines, the heading included, are cut to the sum of the column widths plus 5.
    const auto rowMost = static_cast<std::size_t>(widthSum(layout) + 5);
    bool ok =
        writeHeader(out, ui, model) && (!layout.decoded || out.line(headingLine(ui), rowMost));
    const std::vector<std::size_t> tabs = boundaries(layout);
    for (std::int32_t i = 0; ok && i < model.shownRows; ++i) {
        // Percent after each row: 3 rows report 33, 66 and 100. With no rows the loop, and its
        // division, never runs.
        if (layout.progress)
            layout.progress((i + 1) * 100 / model.shownRows);
        std::string row = narrowText(model.rows[static_cast<std::size_t>(i)]);
        if (layout.decoded)
            for (const std::size_t at : tabs)
                if (at < row.size())
                    row[at] = '\t';
        // Raw rows are written whole.
        const std::size_t most = layout.decoded ? rowMost : row.size();
        ok = out.line(std::move(row), most);
    }
    // The file is closed even after a failed write, and a failed close also gives
    // kFileWriteFailed.
    const bool closed = opened.file->close();
    return ok && closed ? ViewerResult::kOk : ViewerResult::kFileWriteFailed;
}

ViewerResult openSavedFile(platform::Dos& dos, std::string_view path, const UiText& ui,
                           SelModel& model, SavedLayout& layout) {
    auto opened = dos.open(path, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return ViewerResult::kFileOpenFailed;
    const std::vector<std::string> lines = readLines(*opened.file);
    opened.file->close();
    std::int64_t count = 0;
    if (const ViewerResult header = readHeader(lines, ui, count); header != ViewerResult::kOk)
        return header;
    // The file counts as decoded when its seventh line starts with the heading line built from the
    // current UI strings; otherwise the rows start right after the header.
    const bool decoded = lines.size() > 6 && textOf(lines[6]).starts_with(headingLine(ui));
    const std::size_t first = decoded ? 7 : 6;
    std::int32_t width = kRawRowWidth;
    std::vector<std::size_t> tabs;
    if (decoded) {
        // Column widths come from the first row, whose tabs must number kDecodedColumns - 1. If
        // there is no first row, the empty text has no tabs, which gives kNotASavedFile.
        const std::string_view row = first < lines.size() ? textOf(lines[first]) : "";
        tabs = tabPositions(row);
        if (tabs.size() != kDecodedColumns - 1)
            return ViewerResult::kNotASavedFile;
        std::size_t start = 0;
        // Each width is the distance between tabs: 'ab', tab, 'cde', tab gives widths 2 and 3. The
        // last column runs to the end of the row.
        for (int i = 0; i < kDecodedColumns; ++i) {
            const std::size_t end = i < kDecodedColumns - 1 ? tabs[i] : row.size();
            layout.columnWidths[i] = static_cast<std::int32_t>(end - start);
            start = end + 1;
        }
        width = widthSum(layout);
        if (width > kSavedRowWidthMax)
            return ViewerResult::kSavedRowsTooWide;
    }
    layout.decoded = decoded;
    // A decoded row keeps its four boundary cells besides the fields.
    const auto keep = static_cast<std::size_t>(width + (decoded ? kDecodedColumns - 1 : 0));
    try {
        // Every row is allocated at width + 5 spaces before any line is copied, so shorter lines
        // end in spaces. A failed allocation leaves the model empty.
        model.rows.assign(static_cast<std::size_t>(count),
                          std::u16string(static_cast<std::size_t>(width + 5), u' '));
    } catch (const std::bad_alloc&) {
        model.rows = {};
        model.shownRows = 0;
        return ViewerResult::kOutOfMemory;
    }
    model.rowTimes.clear();
    ViewerResult result = ViewerResult::kOk;
    std::int32_t shown = 0;
    // Stops at the header's count or at the end of the file, whichever comes first.
    for (std::size_t i = first; i < lines.size() && shown < count; ++i) {
        std::string row(textOf(lines[i]));
        if (decoded) {
            // Every row must have its tabs at exactly the first row's positions. The first row
            // that does not stops the read, and the rows before it are kept.
            if (tabPositions(row) != tabs) {
                result = ViewerResult::kSavedRowMisaligned;
                break;
            }
            for (const std::size_t at : tabs)
                row[at] = ' ';
        }
        const std::u16string wide = widenText(row.substr(0, std::min(row.size(), keep)));
        model.rows[static_cast<std::size_t>(shown)].replace(0, wide.size(), wide);
        // Decoded rows get a sort key from the text of column 1, which starts after the first tab;
        // raw rows all get the same fixed key.
        model.rowTimes.push_back(
            decoded ? timeKeyOfText(ui, std::u16string_view(wide).substr(
                                            std::min(wide.size(), tabs[0] + 1),
                                            static_cast<std::size_t>(layout.columnWidths[1])))
                    : timeOrderKey(0xFFFFFFFF));
        ++shown;
        if (layout.progress)
            layout.progress(static_cast<int>(shown * 100 / count));
    }
    model.shownRows = shown;
    // Rows for entries the file did not hold are dropped, so shownRows and rows.size() agree.
    model.rows.resize(static_cast<std::size_t>(shown));
    return result;
}

} // namespace vantrel
