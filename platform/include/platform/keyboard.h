#pragma once

#include <cstdint>

namespace platform {

// BIOS key word: scan code in the high byte, character in the low byte, as
// INT 16h AH=10h returns it (extended keys: character 00h or E0h).
using KeyWord = std::uint16_t;

// Read when piped input has ended.
inline constexpr KeyWord kEndOfInput = 0xFFFF;
// Read from a terminal keyboard when the terminal changed size while a
// full-screen program runs (see common/resize_notice.h).
inline constexpr KeyWord kScreenResized = 0xFFFE;

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // Waits for a key and returns its key word. After the end of piped input
    // every call returns kEndOfInput; a program that keeps asking long after
    // that is ended by the backend with one line on standard error.
    virtual KeyWord readKey() = 0;
    // True when readKey would return at once (end of input counts as a key).
    virtual bool keyAvailable() = 0;
    // Drops keys typed ahead (not piped input, which is the script of a run).
    virtual void flush() = 0;
};

} // namespace platform
