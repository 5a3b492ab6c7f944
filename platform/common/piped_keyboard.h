#pragma once

#include "common/key_source.h"
#include "platform/keyboard.h"

namespace common {

// Keys from a pipe or file: the run's script of keys. Escape sequences give
// the extended keys as on a terminal; a CR LF pair is one Enter; after the
// end every read gives kEndOfInput, and a program that keeps reading long
// after that is ended by the guard.
class PipedKeyboard final : public platform::Keyboard {
  public:
    explicit PipedKeyboard(int fd, EndOfInputGuard guard = EndOfInputGuard())
        : source_(fd), guard_(std::move(guard)) {}

    platform::KeyWord readKey() override;
    bool keyAvailable() override;
    void flush() override {} // piped keys are the script of the run, never dropped

  private:
    KeySource source_;
    EndOfInputGuard guard_;
};

} // namespace common
