/*
 * Writes text to the platform screen and, while shadow output is on, mirrors it in a shadow grid
 * so covered areas can be written back later. Every drawing method ends in put. put clips to the
 * device and updates the shadow within its larger bounds. box is built from fill, frame, text and
 * run. restore copies shadow cells back to the device without changing the shadow.
 */
#include "screen/text_screen.h"

#include <algorithm>

namespace vantrel::screen {
namespace {

constexpr int kMaxTextWidth = 255;

} // namespace

TextScreen::TextScreen(platform::Screen& device) : device_(device) {
    resize();
}

void TextScreen::resize() {
    const platform::ScreenSize size = device_.size();
    columns_ = size.columns;
    rows_ = size.rows;
    shadow_.assign(static_cast<std::size_t>((columns_ + 2) * (rows_ + 2)), platform::Cell{});
}

void TextScreen::put(int column, int row, std::string_view cells, std::uint8_t attr) {
    // A negative column drops that many leading cells; if all are dropped, nothing is written.
    if (column < 0) {
        const auto skip = static_cast<std::size_t>(-column);
        cells = skip < cells.size() ? cells.substr(skip) : std::string_view{};
        column = 0;
    }
    if (cells.empty() || row < 0) {
        return;
    }
    // The device gets only the cells that fit on the visible screen, while the shadow below takes
    // rows and columns up to one past the edge.
    if (row < rows_ && column < columns_) {
        const auto room = static_cast<std::size_t>(columns_ - column);
        device_.write(column, row, cells.substr(0, std::min(room, cells.size())), attr);
    }
    if (!shadowOutput_ || row >= rows_ + 2) {
        return;
    }
    for (std::size_t i = 0; i < cells.size() && column + static_cast<int>(i) < columns_ + 2; ++i) {
        // Shadow rows are columns + 2 cells long: on an 80-column screen, row 3 column 5 is cell 3
        // * 82 + 5 = 251.
        const auto index = static_cast<std::size_t>(row * (columns_ + 2) + column) + i;
        shadow_[index] = platform::Cell{static_cast<std::uint8_t>(cells[i]), attr};
    }
}

void TextScreen::text(int column, int row, std::string_view text, std::uint8_t attr, int width) {
    if (width < 0) {
        put(column, row, text, attr);
        return;
    }
    // A width of 0 gives empty text, which put ignores.
    width = std::min(width, kMaxTextWidth);
    std::string cells(text.substr(0, std::min(text.size(), static_cast<std::size_t>(width))));
    cells.resize(static_cast<std::size_t>(width), ' ');
    put(column, row, cells, attr);
}

void TextScreen::putChar(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    run(column, row, ch, 1, attr);
}

void TextScreen::run(int column, int row, std::uint8_t ch, int count, std::uint8_t attr) {
    // A count of zero or less draws nothing.
    if (count > 0) {
        put(column, row, std::string(static_cast<std::size_t>(count), static_cast<char>(ch)), attr);
    }
}

void TextScreen::fill(const Rect& rect, std::uint8_t ch, std::uint8_t attr) {
    for (int row = rect.top; row <= rect.bottom; ++row) {
        run(rect.left, row, ch, rect.width(), attr);
    }
}

void TextScreen::line(int column, int row, int width, std::uint8_t left, std::uint8_t middle,
                      std::uint8_t right, std::uint8_t attr) {
    // A width under 2 has no room for both ends, so nothing is drawn.
    if (width < 2) {
        return;
    }
    std::string cells(static_cast<std::size_t>(width), static_cast<char>(middle));
    cells.front() = static_cast<char>(left);
    cells.back() = static_cast<char>(right);
    put(column, row, cells, attr);
}

void TextScreen::frame(const Rect& rect, const FrameSet& set, std::uint8_t attr) {
    const int width = rect.width();
    line(rect.left, rect.top, width, set.topLeft, set.horizontal, set.topRight, attr);
    for (int row = rect.top + 1; row < rect.bottom; ++row) {
        putChar(rect.left, row, set.vertical, attr);
        putChar(rect.right, row, set.vertical, attr);
    }
    line(rect.left, rect.bottom, width, set.bottomLeft, set.horizontal, set.bottomRight, attr);
}

void TextScreen::box(const Rect& rect, const BoxStyle& style) {
    fill(rect, ' ', style.textAttr);
    if (style.frame != nullptr) {
        frame(rect, *style.frame, style.frameAttr);
    }
    if (!style.title.empty()) {
        // The title is cut to the box width and centred over the top edge in the frame attribute.
        const auto title = style.title.substr(0, static_cast<std::size_t>(rect.width()));
        const int column = rect.left + (rect.width() - static_cast<int>(title.size())) / 2;
        text(column, rect.top, title, style.frameAttr);
    }
    if (style.shadow) {
        // The shadow runs along the row below, from one column right of the left edge to one past
        // the right edge. It also runs down the column right of the box from the second row.
        // withShadow's rectangle contains both.
        run(rect.left + 1, rect.bottom + 1, ' ', rect.width(), kShadowAttr);
        for (int row = rect.top + 1; row <= rect.bottom; ++row) {
            putChar(rect.right + 1, row, ' ', kShadowAttr);
        }
    }
}

void TextScreen::restore(const Rect& rect) {
    // Only the visible part is written back; shadow cells past the last row or column are kept but
    // not shown.
    const int right = std::min(rect.right, columns_ - 1);
    const int bottom = std::min(rect.bottom, rows_ - 1);
    for (int row = std::max(rect.top, 0); row <= bottom; ++row) {
        for (int column = std::max(rect.left, 0); column <= right; ++column) {
            const platform::Cell cell = shadowAt(column, row);
            device_.write(column, row, std::string(1, static_cast<char>(cell.ch)), cell.attr);
        }
    }
}

platform::Cell TextScreen::shadowAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ + 2 || row >= rows_ + 2) {
        return platform::Cell{};
    }
    return shadow_[static_cast<std::size_t>(row * (columns_ + 2) + column)];
}

void TextScreen::statusLine(std::string_view text) {
    this->text(1, statusRow(), text, kStatusLineAttr, columns_ - 2);
}

void TextScreen::clear(std::uint8_t attr) {
    device_.clear(attr);
    // With shadow output off only the device is cleared, so a later restore brings back the
    // earlier contents.
    if (shadowOutput_) {
        std::fill(shadow_.begin(), shadow_.end(), platform::Cell{' ', attr});
    }
}

void TextScreen::showCursor(bool visible) {
    device_.setCursorShape(visible ? platform::kCursorNormal : platform::kCursorHidden);
}

} // namespace vantrel::screen
