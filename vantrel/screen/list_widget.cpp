/*
 * Draws and drives a framed text list whose rows come either from the widget's own vector or from
 * an owner's RowSource, with a view described by the first shown row, the selection and a
 * horizontal offset. Every change of rows passes through rowsChanged, which measures the longest
 * line (header included) and clamps all three view values. The movement actions only adjust those
 * values, and handleKey redraws afterwards. Drawing goes frame, header with column joints, title,
 * rows, then scroll bars over the frame edges. Focus is shared through the screen's desk, so
 * giving focus to one list takes it from the previous one.
 */
#include "screen/list_widget.h"

#include "screen/ui_status.h"

#include <algorithm>

namespace vantrel::screen {
namespace {

constexpr int kMinWidth = 7;
constexpr int kMinHeight = 3;

constexpr std::uint8_t kTrack = 0xB0;
constexpr std::uint8_t kThumb = 0xDB;
constexpr std::uint8_t kTeeDown = 0xC2;
constexpr std::uint8_t kCross = 0xC5;
constexpr std::uint8_t kTeeUp = 0xC1;

// Without a line end find_first_of gives npos, and the min keeps the whole text.
std::string_view cutAtLineEnd(std::string_view text) {
    return text.substr(0, std::min(text.size(), text.find_first_of("\r\n")));
}

// An offset at or past the end gives an empty view, so a row shorter than the horizontal scroll
// draws blank.
std::string_view fromOffset(std::string_view text, int offset) {
    const auto skip = static_cast<std::size_t>(offset);
    return skip < text.size() ? text.substr(skip) : std::string_view{};
}

// Cell of a thumb on a track of `length` cells for `position` of `range`.
int thumbCell(int position, int range, int length) {
    // Integer scaling from 0..range onto 0..length-1: position 50 of range 99 on a 10-cell track
    // lands on cell 4, and the last position always lands on the last cell. A range of 0 puts the
    // thumb on the first cell.
    return range > 0 ? position * (length - 1) / range : 0;
}

} // namespace

// Movement keys for handleKey; each action only changes the view values, and handleKey redraws
// afterwards.
const ListWidget::Binding ListWidget::kBindings[] = {
    {KeyCode::kUp, &ListWidget::lineUp},         {KeyCode::kDown, &ListWidget::lineDown},
    {KeyCode::kPageUp, &ListWidget::pageUp},     {KeyCode::kPageDown, &ListWidget::pageDown},
    {KeyCode::kLeft, &ListWidget::columnLeft},   {KeyCode::kRight, &ListWidget::columnRight},
    {KeyCode::kHome, &ListWidget::firstColumn},  {KeyCode::kEnd, &ListWidget::lastColumn},
    {KeyCode::kF5, &ListWidget::nextColumn},     {KeyCode::kF6, &ListWidget::previousColumn},
    {KeyCode::kCtrlHome, &ListWidget::firstRow}, {KeyCode::kCtrlEnd, &ListWidget::lastRow},
};

UiStatus ListWidget::create(TextScreen& screen, ListShape shape, std::unique_ptr<ListWidget>& out) {
    // Example: a 20 by 4 frame without a header passes, but with a header it needs at least 5 rows
    // (3 plus the header and its separator line).
    const int headerLines = shape.header.empty() ? 0 : 2;
    if (shape.frame.width() < kMinWidth || shape.frame.height() < kMinHeight + headerLines) {
        return UiStatus::kListTooSmall;
    }
    out = std::make_unique<ListWidget>(screen, std::move(shape), CreateTag{});
    // Measures the header and clamps the view before first use.
    out->rowsChanged();
    return UiStatus::kOk;
}

ListWidget::ListWidget(TextScreen& screen, ListShape shape, CreateTag)
    : screen_(screen), shape_(std::move(shape)) {}

ListWidget::~ListWidget() {
    // Leaves the desk's chain on destruction, whether or not registerInChain was called.
    screen_.desk().unregisterList(*this);
}

void ListWidget::setRows(std::vector<std::string> rows) {
    rows_ = std::move(rows);
    // Rows given directly replace any owner source.
    source_ = nullptr;
    rowsChanged();
}

void ListWidget::setSource(const RowSource* source) {
    // The source is only borrowed and is read at every draw and count, so it must stay alive while
    // set.
    source_ = source;
    rowsChanged();
}

void ListWidget::rowsChanged() {
    // The header counts toward the longest line, so a wide header alone enables horizontal
    // scrolling.
    longest_ = static_cast<int>(cutAtLineEnd(shape_.header).size());
    for (int i = 0; i < rowCount(); ++i) {
        longest_ = std::max(longest_, static_cast<int>(shownRow(i).size()));
    }
    clampView();
}

void ListWidget::setColumns(std::span<const int> widths) {
    boundaries_.clear();
    int position = -1;
    // The last width is never read, since only the boundaries between columns are kept. Widths {8,
    // 12, 5} give boundaries 8 and 21.
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        position += widths[i] + 1;
        boundaries_.push_back(position);
    }
}

int ListWidget::rowCount() const {
    return source_ != nullptr ? source_->rowCount() : static_cast<int>(rows_.size());
}

std::string_view ListWidget::row(int index) const {
    // Out-of-range indexes give an empty row, so drawing past the last row shows blank lines.
    if (index < 0 || index >= rowCount()) {
        return {};
    }
    return source_ != nullptr ? source_->row(index) : std::string_view(rows_[index]);
}

std::string_view ListWidget::shownRow(int index) const {
    return cutAtLineEnd(row(index));
}

int ListWidget::visibleRows() const {
    // Frame height less the two border rows and the header with its separator; create() keeps this
    // at least 1.
    return shape_.frame.height() - 2 - headerLines();
}

int ListWidget::maxFirst() const {
    // With 30 rows and 10 visible the view can start at row 20 at most; 0 when everything fits.
    return std::max(0, rowCount() - visibleRows());
}

int ListWidget::maxOffset() const {
    return std::max(0, longest_ - innerWidth());
}

std::uint8_t ListWidget::frameAttr() const {
    return focused_ ? shape_.colours.focusedFrame : shape_.colours.normal;
}

void ListWidget::select(int index) {
    // An empty list still selects 0, because the clamp's upper bound never drops below 0.
    selected_ = std::clamp(index, 0, std::max(0, rowCount() - 1));
    keepSelectionVisible();
}

void ListWidget::keepSelectionVisible() {
    // Lists without selection move first_ directly, so the selection must not pull the view.
    if (!shape_.selectable) {
        return;
    }
    if (selected_ < first_) {
        first_ = selected_;
    } else if (selected_ >= first_ + visibleRows()) {
        // Example: 10 visible rows, first_ 0 and the selection moved to 12 give first_ 3, putting
        // the selection on the bottom line.
        first_ = selected_ - visibleRows() + 1;
    }
}

void ListWidget::clampView() {
    // Selection, first row and offset are clamped in turn, then the view follows the selection;
    // first_ stays within maxFirst because the selection is at most the last row.
    selected_ = std::clamp(selected_, 0, std::max(0, rowCount() - 1));
    first_ = std::clamp(first_, 0, maxFirst());
    offset_ = std::clamp(offset_, 0, maxOffset());
    keepSelectionVisible();
}

void ListWidget::giveFocus() {
    ListWidget* previous = screen_.desk().focus();
    // The previous list loses focus and redraws first, so only one frame is drawn focused.
    if (previous != nullptr && previous != this) {
        previous->takeFocus();
    }
    screen_.desk().setFocus(this);
    focused_ = true;
    draw();
}

void ListWidget::takeFocus() {
    // The desk's focus is cleared only if it points here; another list's focus is left alone.
    if (screen_.desk().focus() == this) {
        screen_.desk().setFocus(nullptr);
    }
    focused_ = false;
    draw();
}

void ListWidget::draw() {
    const Rect& f = shape_.frame;
    screen_.frame(f, kSingleFrame, frameAttr());
    drawHeader();
    if (!shape_.title.empty()) {
        const auto title = std::string_view(shape_.title).substr(0, f.width() - 2);
        // Centred on the top border: a 6-character title in a 20-column frame starts 7 cells in.
        const int column = f.left + (f.width() - static_cast<int>(title.size())) / 2;
        const auto attr = focused_ ? shape_.colours.focusedTitle : shape_.colours.title;
        screen_.text(column, f.top, title, attr);
    }
    drawRows();
    drawScrollBars();
}

void ListWidget::drawHeader() {
    if (shape_.header.empty()) {
        return;
    }
    const Rect& f = shape_.frame;
    const auto attr = frameAttr();
    // The header scrolls with the rows by the same offset and is cut to the inner width.
    screen_.text(f.left + 1, f.top + 1, fromOffset(cutAtLineEnd(shape_.header), offset_),
                 shape_.colours.normal, innerWidth());
    screen_.line(f.left, f.top + 2, f.width(), kSingleFrame.leftTee, kSingleFrame.horizontal,
                 kSingleFrame.rightTee, attr);
    for (const int boundary : boundaries_) {
        // Boundaries shift with the horizontal offset; one that scrolls onto or past a side of the
        // frame gets no joints. Boundary 8 at offset 0 sits at frame.left + 9.
        const int column = f.left + 1 + boundary - offset_;
        if (column > f.left && column < f.right) {
            screen_.putChar(column, f.top, kTeeDown, attr);
            screen_.putChar(column, f.top + 2, kCross, attr);
            screen_.putChar(column, f.bottom, kTeeUp, attr);
        }
    }
}

void ListWidget::drawRows() {
    const Rect& f = shape_.frame;
    const int top = f.top + 1 + headerLines();
    for (int line = 0; line < visibleRows(); ++line) {
        const int index = first_ + line;
        // The index < rowCount() test keeps the highlight off blank lines below the last row.
        const bool isSelected = shape_.selectable && index == selected_ && index < rowCount();
        const auto attr = isSelected ? shape_.colours.selected : shape_.colours.normal;
        screen_.text(f.left + 1, top + line, fromOffset(shownRow(index), offset_), attr,
                     innerWidth());
    }
}

void ListWidget::drawScrollBars() {
    const Rect& f = shape_.frame;
    const auto attr = shape_.colours.scrollBar;
    if (rowCount() > visibleRows()) {
        // Beside the rows only: the column header keeps its frame.
        const int top = f.top + 1 + headerLines();
        const int length = f.height() - 2 - headerLines();
        for (int i = 0; i < length; ++i) {
            screen_.putChar(f.right, top + i, kTrack, attr);
        }
        // The thumb tracks the selection in selectable lists and the first shown row otherwise,
        // each against its own range.
        const int position = shape_.selectable ? selected_ : first_;
        const int range = shape_.selectable ? rowCount() - 1 : maxFirst();
        screen_.putChar(f.right, top + thumbCell(position, range, length), kThumb, attr);
    }
    // Both bars overwrite the frame's right and bottom borders and appear only when there is
    // something to scroll.
    if (longest_ > innerWidth()) {
        const int length = innerWidth();
        screen_.run(f.left + 1, f.bottom, kTrack, length, attr);
        screen_.putChar(f.left + 1 + thumbCell(offset_, maxOffset(), length), f.bottom, kThumb,
                        attr);
    }
}

bool ListWidget::handleKey(const Key& key) {
    // Tab and F10 end the loop at once, without moving or redrawing.
    if (key.isChar(kCharTab) || key.is(KeyCode::kF10)) {
        return true;
    }
    for (const Binding& binding : kBindings) {
        if (key.is(binding.code)) {
            (this->*binding.action)();
            draw();
            break;
        }
    }
    // Keys without a binding, including resize keys and characters, cause no redraw and return
    // false.
    return false;
}

Key ListWidget::run(KeyReader& keys) {
    draw();
    for (;;) {
        const Key key = keys.read();
        // End of input skips both handleKey and the owner's key loop, so no action runs on the
        // flagged Esc.
        if (key.endOfInput) {
            return key;
        }
        const bool ends = handleKey(key);
        // The owner sees every other key after the list has acted on it, Tab and F10 included, so
        // it can react to the new selection before the loop ends.
        if (shape_.keyLoop && shape_.keyLoop(*this, key)) {
            return key;
        }
        if (ends) {
            return key;
        }
    }
}

void ListWidget::lineUp() {
    if (!shape_.selectable) {
        // Without a selection Up and Down scroll one row, keeping first_ between 0 and maxFirst.
        first_ = std::max(0, first_ - 1);
        return;
    }
    select(selected_ - 1);
}

void ListWidget::lineDown() {
    if (!shape_.selectable) {
        first_ = std::min(maxFirst(), first_ + 1);
        return;
    }
    select(selected_ + 1);
}

// Ctrl+Home and Ctrl+End: the first and the last row, in one key however
// long the list.
void ListWidget::firstRow() {
    first_ = 0;
    if (shape_.selectable) {
        select(0);
    }
}

void ListWidget::lastRow() {
    first_ = maxFirst();
    if (shape_.selectable) {
        select(rowCount() - 1);
    }
}

void ListWidget::pageUp() {
    // The view and the selection both move a page; select() then clamps the selection and pulls
    // the view to it if needed. With 10 visible rows, first_ 5 and selection 8, Page Up gives
    // first_ 0 and selection 0.
    first_ = std::max(0, first_ - visibleRows());
    if (shape_.selectable) {
        select(selected_ - visibleRows());
    }
}

void ListWidget::pageDown() {
    first_ = std::min(maxFirst(), first_ + visibleRows());
    if (shape_.selectable) {
        select(selected_ + visibleRows());
    }
}

void ListWidget::columnLeft() {
    scrollTo(offset_ - 1);
}

void ListWidget::columnRight() {
    scrollTo(offset_ + 1);
}

void ListWidget::scrollTo(int offset) {
    offset_ = std::clamp(offset, 0, maxOffset());
}

std::vector<int> ListWidget::columnStarts() const {
    // Column 0 plus the cell after each boundary: boundaries 8 and 21 give starts 0, 9 and 22.
    std::vector<int> starts{0};
    for (const int boundary : boundaries_) {
        starts.push_back(boundary + 1);
    }
    return starts;
}

void ListWidget::firstColumn() {
    // Home and End jump between columns only in lists with a column header; scrollTo still clamps
    // to the widest row.
    if (!shape_.header.empty()) {
        scrollTo(0);
    }
}

void ListWidget::lastColumn() {
    if (!shape_.header.empty()) {
        scrollTo(columnStarts().back());
    }
}

void ListWidget::nextColumn() {
    // Takes the first start right of the current offset; with none left the offset stays put.
    for (const int start : columnStarts()) {
        if (start > offset_) {
            scrollTo(start);
            return;
        }
    }
}

void ListWidget::previousColumn() {
    const std::vector<int> starts = columnStarts();
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        // Takes the nearest start left of the offset by walking the starts backwards.
        if (*it < offset_) {
            scrollTo(*it);
            return;
        }
    }
}

} // namespace vantrel::screen
