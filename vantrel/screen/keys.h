#pragma once

#include "platform/keyboard.h"
#include "platform/screen.h"

#include <cstdint>

namespace vantrel::screen {

// Codes of the normalised keys; every other key is code kNone with its
// character (Tab 09h, Enter 0Dh, Backspace 08h, printable characters).
enum class KeyCode : std::uint8_t {
    kNone = 0,
    kUp = 1,
    kDown = 2,
    kRight = 3,
    kLeft = 4,
    kHome = 5,
    kEnd = 6,
    kInsert = 7,
    kDelete = 8,
    kPageUp = 9,
    kPageDown = 10,
    kF1 = 11,
    kF2 = 12,
    kF3 = 13,
    kF4 = 14,
    kF5 = 15,
    kF6 = 16,
    kF7 = 17,
    kF8 = 18,
    kF9 = 19,
    kF10 = 20,
    kCtrlHome = 21, // the first row of a list
    kCtrlEnd = 22,  // the last row of a list
    kEsc = 23,
};

inline constexpr std::uint8_t kCharTab = 0x09;
inline constexpr std::uint8_t kCharEnter = 0x0D;
inline constexpr std::uint8_t kCharBackspace = 0x08;
inline constexpr std::uint8_t kCharSpace = 0x20;

struct Key {
    KeyCode code = KeyCode::kNone;
    std::uint8_t ch = 0;
    // Set on the Esc that stands for the end of piped input.
    bool endOfInput = false;
    // The terminal changed size: no key, so every loop but the main
    // window's menus and lists ignores it.
    bool resized = false;

    bool is(KeyCode c) const { return code == c; }
    bool isChar(std::uint8_t c) const { return code == KeyCode::kNone && ch == c; }
    // A key with neither code nor character: ignored everywhere.
    bool isNothing() const { return code == KeyCode::kNone && ch == 0; }
    friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key keyOf(KeyCode code) {
    return Key{code, 0, false, false};
}
inline constexpr Key charKey(std::uint8_t ch) {
    return Key{KeyCode::kNone, ch, false, false};
}

// Turns a BIOS key word into the normalised key. The end of piped input
// becomes Esc (marked endOfInput) so that every modal loop ends.
Key normaliseKey(platform::KeyWord word);

// Reads normalised keys. Before waiting it makes the screen's drawing
// visible, so every modal loop shows what it drew before it blocks.
class KeyReader {
  public:
    KeyReader(platform::Keyboard& keyboard, platform::Screen& screen)
        : keyboard_(keyboard), screen_(screen) {}

    Key read();
    bool keyAvailable() { return keyboard_.keyAvailable(); }
    // True once the piped input has ended.
    bool atEndOfInput() const { return ended_; }
    // True from a change of the terminal's size until clearResize().
    bool resizePending() const { return resized_; }
    void clearResize() { resized_ = false; }

  private:
    platform::Keyboard& keyboard_;
    platform::Screen& screen_;
    bool ended_ = false;
    bool resized_ = false;
};

} // namespace vantrel::screen
