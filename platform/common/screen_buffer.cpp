/*
 * Picks a text mode from a fixed table and holds the cells of a text screen. chooseTextMode
 * matches a requested width and row count against the table, keeping only modes that fit the
 * display. ScreenBuffer stores one cell per position, row after row. reset sets the size and
 * blanks every cell, write puts text on one row with clipping, and cellAt reads one cell with a
 * bounds check.
 */
#include "common/screen_buffer.h"

#include <algorithm>
#include <array>

namespace common {
namespace {

// 80 x 24 is no adapter's mode but the usual terminal's (and tmux's) size:
// a program that asks for it runs there.
constexpr std::array<platform::ScreenSize, 5> kModes = {
    {{40, 25}, {80, 24}, {80, 25}, {80, 43}, {80, 50}}};

} // namespace

// Example: columns 80, rows 0, display 80 x 43: 80 x 24, 80 x 25 and 80 x 43 fit, 80 x 50 does
// not, so 80 x 43 is returned. A nonzero row count with no exact match gives none.
std::optional<platform::ScreenSize> chooseTextMode(int columns, int rows,
                                                   platform::ScreenSize display) {
    std::optional<platform::ScreenSize> chosen;
    for (const auto& mode : kModes) {
        bool fits = mode.columns <= display.columns && mode.rows <= display.rows;
        if (mode.columns != columns || !fits)
            continue;
        if (mode.rows == rows)
            return mode;
        if (rows == 0)
            chosen = mode; // the table grows, so the last that fits is the tallest
    }
    return chosen;
}

void ScreenBuffer::reset(platform::ScreenSize size) {
    size_ = size;
    // The cursor goes back to the origin, but cursorShape is left as it was.
    cells_.assign(static_cast<std::size_t>(size.columns * size.rows), platform::Cell{});
    cursorColumn = 0;
    cursorRow = 0;
}

std::pair<int, int> ScreenBuffer::write(int column, int row, std::string_view cp437,
                                        std::uint8_t attr) {
    if (row < 0 || row >= size_.rows)
        return {column, 0};
    // The end is computed in long, so a column near INT_MAX plus the text length cannot overflow.
    long end = static_cast<long>(column) + static_cast<long>(cp437.size());
    int first = std::max(column, 0);
    // Example: column -2, text "abcd", 80 columns: first 0, last 2, so "cd" lands in columns 0 and
    // 1 and {0, 2} is returned.
    int last = static_cast<int>(std::min<long>(end, size_.columns));
    for (int c = first; c < last; ++c) {
        auto ch = static_cast<std::uint8_t>(cp437[static_cast<std::size_t>(c - column)]);
        cells_[static_cast<std::size_t>(row * size_.columns + c)] = {ch, attr};
    }
    // A column at or past the width makes last smaller than first, and the count is clamped to 0.
    return {first, std::max(last - first, 0)};
}

platform::Cell ScreenBuffer::cellAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= size_.columns || row >= size_.rows)
        return {};
    return cells_[static_cast<std::size_t>(row * size_.columns + column)];
}

void ScreenBuffer::clear(std::uint8_t attr) {
    // The cursor position and shape are left untouched.
    std::fill(cells_.begin(), cells_.end(), platform::Cell{' ', attr});
}

} // namespace common
