#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "screen/geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::screen::test {

// An in-memory text screen offering a fixed list of text sizes.
class FakeScreen : public platform::Screen {
  public:
    explicit FakeScreen(platform::ScreenSize size = {80, 25},
                        std::vector<platform::ScreenSize> offered = {{80, 25}});

    bool setMode(int columns, int rows) override;
    platform::ScreenSize size() const override { return size_; }
    void write(int column, int row, std::string_view cp437, std::uint8_t attr) override;
    platform::Cell cellAt(int column, int row) const override;
    void clear(std::uint8_t attr) override;
    void setCursorShape(std::uint16_t shape) override { cursorShape = shape; }
    void setCursorPosition(int column, int row) override {
        cursorColumn = column;
        cursorRow = row;
    }
    void refresh() override { ++refreshes; }

    std::uint16_t cursorShape = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
    int refreshes = 0;

  private:
    platform::ScreenSize size_;
    std::vector<platform::ScreenSize> offered_;
    std::vector<platform::Cell> cells_;
};

// Raised when a loop keeps reading after the piped input has ended: the
// fault the end-of-input rule exists to prevent.
struct ReadPastEnd : std::runtime_error {
    ReadPastEnd() : std::runtime_error("key read again and again after the end of input") {}
};

// Plays a script of BIOS key words, then end of input.
class ScriptedKeyboard : public platform::Keyboard {
  public:
    explicit ScriptedKeyboard(std::vector<platform::KeyWord> script) : script_(std::move(script)) {}

    platform::KeyWord readKey() override;
    bool keyAvailable() override { return true; }
    void flush() override {}

    // Called with the index of the key about to be read (the screen then
    // shows what the loop drew before waiting).
    std::function<void(std::size_t)> beforeRead;
    std::size_t reads() const { return next_; }
    std::size_t readsPastEnd() const { return next_ > script_.size() ? next_ - script_.size() : 0; }

  private:
    std::vector<platform::KeyWord> script_;
    std::size_t next_ = 0;
};

class FakeClock : public platform::Clock {
  public:
    std::uint64_t millis() override { return now; }
    std::uint64_t micros() override { return now * 1000; }
    void delay(std::uint32_t milliseconds) override {
        now += milliseconds;
        delayed += milliseconds;
    }
    std::uint32_t secondsSinceMidnight() override { return static_cast<std::uint32_t>(now / 1000); }
    std::tm localTime() override { return std::tm{}; }

    std::uint64_t now = 0;
    std::uint64_t delayed = 0;
};

// BIOS key words as the enhanced keyboard read returns them.
namespace kw {
inline constexpr platform::KeyWord kUp = 0x48E0;
inline constexpr platform::KeyWord kDown = 0x50E0;
inline constexpr platform::KeyWord kLeft = 0x4BE0;
inline constexpr platform::KeyWord kRight = 0x4DE0;
inline constexpr platform::KeyWord kHome = 0x47E0;
inline constexpr platform::KeyWord kEnd = 0x4FE0;
inline constexpr platform::KeyWord kPageUp = 0x49E0;
inline constexpr platform::KeyWord kPageDown = 0x51E0;
inline constexpr platform::KeyWord kF1 = 0x3B00;
inline constexpr platform::KeyWord kF3 = 0x3D00;
inline constexpr platform::KeyWord kF5 = 0x3F00;
inline constexpr platform::KeyWord kF6 = 0x4000;
inline constexpr platform::KeyWord kF9 = 0x4300;
inline constexpr platform::KeyWord kF10 = 0x4400;
inline constexpr platform::KeyWord kEsc = 0x011B;
inline constexpr platform::KeyWord kTab = 0x0F09;
inline constexpr platform::KeyWord kEnter = 0x1C0D;
inline constexpr platform::KeyWord kSpace = 0x3920;
inline constexpr platform::KeyWord kLetterX = 0x2D78;
} // namespace kw

// The cells of `rect` as text, one line per row ending in "\n"; CP437
// drawing characters are shown as their Unicode look-alikes.
std::string textBlock(const platform::Screen& screen, const Rect& rect);

// The attributes of `rect`, one letter per cell from `legend` ('?' for an
// attribute the legend lacks), one line per row ending in "\n".
std::string attrBlock(const platform::Screen& screen, const Rect& rect,
                      const std::map<std::uint8_t, char>& legend);

// A literal block written as R"(\n...\n)": drops the leading newline.
std::string block(const char* literal);

} // namespace vantrel::screen::test
