#pragma once

#include "platform/screen.h"
#include "screen/desk.h"
#include "screen/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::screen {

// How a box is drawn: filled in textAttr, optionally framed and titled in
// frameAttr, optionally casting a shadow one cell right and down.
struct BoxStyle {
    const FrameSet* frame = nullptr;
    std::uint8_t frameAttr = kDefaultColour;
    std::uint8_t textAttr = kDefaultColour;
    std::string_view title;
    bool shadow = false;
};

// The screen model over the platform screen. Besides the device it keeps
// shadow cells, one row and column more on each far side than the screen,
// so the shadow of a box at the bottom-right edge can be restored too.
// Boxes are drawn with shadow output off and removed by restoring their
// area from the shadow cells.
class TextScreen {
  public:
    explicit TextScreen(platform::Screen& device);

    // Takes the size from the device and starts a blank shadow.
    void resize();

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // From row 2 under the menu bar to the row above the status line.
    Rect workArea() const { return Rect{0, 2, columns_ - 1, rows_ - 2}; }
    int statusRow() const { return rows_ - 1; }
    platform::Screen& device() { return device_; }

    std::uint8_t colour() const { return colour_; }
    void setColour(std::uint8_t attr) { colour_ = attr; }
    bool shadowOutput() const { return shadowOutput_; }
    void setShadowOutput(bool on) { shadowOutput_ = on; }
    // The widgets' shared state: texts, edit mode, list chain and focus.
    Desk& desk() { return desk_; }
    const Desk& desk() const { return desk_; }

    // Text at (column, row); with a width (at most 255) cut or padded with
    // blanks to exactly that width.
    void text(int column, int row, std::string_view text, std::uint8_t attr, int width = -1);
    void putChar(int column, int row, std::uint8_t ch, std::uint8_t attr);
    void run(int column, int row, std::uint8_t ch, int count, std::uint8_t attr);
    void fill(const Rect& rect, std::uint8_t ch, std::uint8_t attr);
    void frame(const Rect& rect, const FrameSet& set, std::uint8_t attr);
    // One `left`, width - 2 `middle` and one `right` character.
    void line(int column, int row, int width, std::uint8_t left, std::uint8_t middle,
              std::uint8_t right, std::uint8_t attr);
    void box(const Rect& rect, const BoxStyle& style);
    // Writes the shadow cells of `rect` back to the device.
    void restore(const Rect& rect);
    void statusLine(std::string_view text);
    void clear(std::uint8_t attr);
    void showCursor(bool visible);
    void refresh() { device_.refresh(); }
    // The shadow cell at (column, row); a blank for cells outside.
    platform::Cell shadowAt(int column, int row) const;

  private:
    void put(int column, int row, std::string_view cells, std::uint8_t attr);

    platform::Screen& device_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<platform::Cell> shadow_;
    std::uint8_t colour_ = kDefaultColour;
    bool shadowOutput_ = true;
    Desk desk_;
};

// Turns shadow output off for the life of a box drawing, then back on.
class ShadowOutputOff {
  public:
    explicit ShadowOutputOff(TextScreen& screen) : screen_(screen), was_(screen.shadowOutput()) {
        screen_.setShadowOutput(false);
    }
    ~ShadowOutputOff() { screen_.setShadowOutput(was_); }
    ShadowOutputOff(const ShadowOutputOff&) = delete;
    ShadowOutputOff& operator=(const ShadowOutputOff&) = delete;

  private:
    TextScreen& screen_;
    bool was_;
};

// The rectangle a box covers together with its shadow.
inline Rect withShadow(const Rect& rect) {
    return Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
}

} // namespace vantrel::screen
