#pragma once

#include "common/key_source.h"
#include "platform/keyboard.h"

namespace common {

// Keys typed at a terminal. The terminal is put into raw mode (no echo, no
// line editing, Ctrl-C a key like any other) on the first read, and put back
// when the keyboard goes away, at exit, and on a fatal signal. While a
// full-screen program runs, a change of the terminal's size is read as the
// key word kScreenResized.
class TerminalKeyboard final : public platform::Keyboard {
  public:
    explicit TerminalKeyboard(int fd) : fd_(fd), source_(fd, true) {}
    ~TerminalKeyboard() override;
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    platform::KeyWord readKey() override;
    bool keyAvailable() override;
    void flush() override;

  private:
    void enterRawMode();

    int fd_;
    bool raw_ = false;
    KeySource source_;
    EndOfInputGuard guard_;
};

} // namespace common
