#pragma once

#include "platform/screen.h"

#include <optional>
#include <string_view>
#include <vector>

namespace common {

// The text modes offered: 40 x 25, 80 x 25, 80 x 43 and 80 x 50. Rows 0 asks
// for the tallest mode of that width. None when the mode is not offered or
// is larger than `display`.
std::optional<platform::ScreenSize> chooseTextMode(int columns, int rows,
                                                   platform::ScreenSize display);

// The cells of a text screen with the cursor, shared by the screens.
class ScreenBuffer {
  public:
    ScreenBuffer() { reset({80, 25}); }

    // New size, every cell a blank in 07h.
    void reset(platform::ScreenSize size);
    platform::ScreenSize size() const { return size_; }
    // Writes text from (column, row); cells outside the screen are dropped.
    // Returns the first column written and the count (for redrawing).
    std::pair<int, int> write(int column, int row, std::string_view cp437, std::uint8_t attr);
    platform::Cell cellAt(int column, int row) const;
    void clear(std::uint8_t attr);

    std::uint16_t cursorShape = platform::kCursorNormal;
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible() const { return (cursorShape & platform::kCursorHidden) == 0; }

  private:
    platform::ScreenSize size_;
    std::vector<platform::Cell> cells_;
};

} // namespace common
