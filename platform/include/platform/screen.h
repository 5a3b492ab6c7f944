#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A text-mode cell: code page 437 character and CGA attribute
// (background in bits 6-4, foreground in bits 3-0, bit 7 blink/bright bg).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenSize {
    int columns = 80;
    int rows = 25;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

inline constexpr std::uint16_t kCursorNormal = 0x0607;
inline constexpr std::uint16_t kCursorHidden = 0x2000;

class Screen {
  public:
    virtual ~Screen() = default;
    // Switches to a text mode of `columns` x `rows`; rows 0 asks for the
    // tallest mode the display offers at that width. False when not offered.
    virtual bool setMode(int columns, int rows) = 0;
    virtual ScreenSize size() const = 0;
    // Writes CP437 text at (column, row) in `attr`; text past the right edge
    // is dropped. Nothing is shown until refresh().
    virtual void write(int column, int row, std::string_view cp437, std::uint8_t attr) = 0;
    virtual Cell cellAt(int column, int row) const = 0;
    virtual void clear(std::uint8_t attr) = 0;
    virtual void setCursorShape(std::uint16_t shape) = 0;
    virtual void setCursorPosition(int column, int row) = 0;
    // Makes what was written visible (terminal) or recorded (headless).
    virtual void refresh() = 0;
};

} // namespace platform
