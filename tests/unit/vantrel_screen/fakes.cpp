/*
 * Test doubles for the screen toolkit. FakeScreen keeps a grid of character and attribute cells
 * for a size picked from the sizes it offers. ScriptedKeyboard hands out scripted keys and then
 * end of input. textBlock and attrBlock render a rectangle of any Screen as lines of text to
 * compare with expected blocks made by block(). Box-drawing codes render as UTF-8 look-alikes from
 * kGlyphs, and unmapped codes render as '?'.
 */
#include "fakes.h"

#include <algorithm>

namespace vantrel::screen::test {
namespace {

// Look-alikes of the CP437 characters the toolkit draws.
const std::map<std::uint8_t, const char*> kGlyphs{
    {0x10, "►"}, {0x11, "◄"}, {0xB0, "░"}, {0xB3, "│"}, {0xB4, "┤"}, {0xB6, "╢"},
    {0xBA, "║"}, {0xBB, "╗"}, {0xBC, "╝"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC1, "┴"},
    {0xC2, "┬"}, {0xC3, "├"}, {0xC4, "─"}, {0xC5, "┼"}, {0xC7, "╟"}, {0xC8, "╚"},
    {0xC9, "╔"}, {0xCD, "═"}, {0xD9, "┘"}, {0xDA, "┌"}, {0xDB, "█"},
};

// Once readsPastEnd() is above this, readKey throws ReadPastEnd, so code that keeps reading after
// end of input stops with an exception.
constexpr std::size_t kMaxReadsPastEnd = 2;

} // namespace

FakeScreen::FakeScreen(platform::ScreenSize size, std::vector<platform::ScreenSize> offered)
    : size_(size), offered_(std::move(offered)) {
    // The screen starts as blanks with attribute 0x07.
    clear(0x07);
}

// An offer with exactly these columns and rows wins at once. With rows of 0, the offer with the
// most rows for these columns is chosen: offers 80x25 and 80x50 with setMode(80, 0) give 80x50.
// With no match the size and cells stay as they were.
bool FakeScreen::setMode(int columns, int rows) {
    const platform::ScreenSize* chosen = nullptr;
    for (const platform::ScreenSize& offer : offered_) {
        if (offer.columns != columns) {
            continue;
        }
        if (offer.rows == rows) {
            chosen = &offer;
            break;
        }
        if (rows == 0 && (chosen == nullptr || offer.rows > chosen->rows)) {
            chosen = &offer;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    size_ = *chosen;
    // A successful mode change also clears the screen.
    clear(0x07);
    return true;
}

void FakeScreen::write(int column, int row, std::string_view cp437, std::uint8_t attr) {
    // A row off the screen or a negative column drops the whole text.
    if (row < 0 || row >= size_.rows || column < 0) {
        return;
    }
    // Text is cut at the right edge and never wraps to the next row.
    for (std::size_t i = 0; i < cp437.size() && column + static_cast<int>(i) < size_.columns; ++i) {
        cells_[static_cast<std::size_t>(row * size_.columns + column) + i] =
            platform::Cell{static_cast<std::uint8_t>(cp437[i]), attr};
    }
}

platform::Cell FakeScreen::cellAt(int column, int row) const {
    // Cells off the screen read as a default Cell.
    if (row < 0 || row >= size_.rows || column < 0 || column >= size_.columns) {
        return platform::Cell{};
    }
    return cells_[static_cast<std::size_t>(row * size_.columns + column)];
}

void FakeScreen::clear(std::uint8_t attr) {
    cells_.assign(static_cast<std::size_t>(size_.columns * size_.rows), platform::Cell{' ', attr});
}

platform::KeyWord ScriptedKeyboard::readKey() {
    // The hook sees the index of the key about to be read, before next_ moves on.
    if (beforeRead) {
        beforeRead(next_);
    }
    const std::size_t index = next_++;
    if (index < script_.size()) {
        return script_[index];
    }
    // Past the script, end of input is returned until too many reads past the end have been made.
    if (readsPastEnd() > kMaxReadsPastEnd) {
        throw ReadPastEnd();
    }
    return platform::kEndOfInput;
}

std::string textBlock(const platform::Screen& screen, const Rect& rect) {
    std::string out;
    // The rectangle includes its right and bottom edges, and every row ends with '\n'.
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            const std::uint8_t ch = screen.cellAt(column, row).ch;
            const auto glyph = kGlyphs.find(ch);
            if (glyph != kGlyphs.end()) {
                out += glyph->second;
            } else {
                // Printable ASCII is kept; every other unmapped code becomes '?'.
                out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
            }
        }
        out += '\n';
    }
    return out;
}

std::string attrBlock(const platform::Screen& screen, const Rect& rect,
                      const std::map<std::uint8_t, char>& legend) {
    std::string out;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            const auto letter = legend.find(screen.cellAt(column, row).attr);
            // Attributes missing from the legend show as '?'.
            out += letter != legend.end() ? letter->second : '?';
        }
        out += '\n';
    }
    return out;
}

std::string block(const char* literal) {
    std::string text(literal);
    // Only one leading line break is dropped, so an expected block can begin on the line after its
    // opening quote.
    if (!text.empty() && text.front() == '\n') {
        text.erase(0, 1);
    }
    return text;
}

} // namespace vantrel::screen::test
