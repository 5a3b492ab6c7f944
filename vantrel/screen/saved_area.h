#pragma once

#include "screen/text_screen.h"

#include <vector>

namespace vantrel::screen {

// The cells of a rectangle as the shadow holds them, put back (device and
// shadow) when a window drawn over them with shadow output on goes away.
class SavedArea {
  public:
    SavedArea(TextScreen& screen, const Rect& rect) : screen_(screen), rect_(rect) {
        for (int row = rect.top; row <= rect.bottom; ++row) {
            for (int column = rect.left; column <= rect.right; ++column) {
                cells_.push_back(screen.shadowAt(column, row));
            }
        }
    }
    void putBack() {
        std::size_t index = 0;
        for (int row = rect_.top; row <= rect_.bottom; ++row) {
            for (int column = rect_.left; column <= rect_.right; ++column) {
                const platform::Cell cell = cells_[index++];
                screen_.putChar(column, row, cell.ch, cell.attr);
            }
        }
    }

  private:
    TextScreen& screen_;
    Rect rect_;
    std::vector<platform::Cell> cells_;
};

// Keeps shadow output on while a window is up, so that the message boxes
// shown over it restore the window rather than the screen beneath it.
class ShadowOutputOn {
  public:
    explicit ShadowOutputOn(TextScreen& screen) : screen_(screen), was_(screen.shadowOutput()) {
        screen_.setShadowOutput(true);
    }
    ~ShadowOutputOn() { screen_.setShadowOutput(was_); }
    ShadowOutputOn(const ShadowOutputOn&) = delete;
    ShadowOutputOn& operator=(const ShadowOutputOn&) = delete;

  private:
    TextScreen& screen_;
    bool was_;
};

} // namespace vantrel::screen
