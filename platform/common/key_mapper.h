#pragma once

#include "platform/keyboard.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace common {

// Turns terminal input bytes into BIOS key words as the enhanced keyboard
// read gives them: grey cursor keys with character E0h, function keys with
// 00h, Esc 011Bh, Tab 0F09h, Enter 1C0Dh, Backspace 0E08h, printable ASCII and
// Ctrl-letters with their US scan codes. xterm, VT and Linux console escape
// sequences are understood; unknown ones are swallowed whole.
class KeyMapper {
  public:
    struct Step {
        std::optional<platform::KeyWord> key; // none: bytes swallowed, no key
        std::size_t consumed = 0;
    };

    // Maps the key at the start of `bytes`. None when `bytes` is only the
    // beginning of a sequence and `moreMayFollow` (wait for more input);
    // without more input a lone ESC is the Esc key.
    std::optional<Step> next(std::span<const std::uint8_t> bytes, bool moreMayFollow);

  private:
    std::optional<Step> mapOne(std::span<const std::uint8_t> bytes, bool moreMayFollow);

    bool afterCr_ = false; // the LF of a CR LF pair is part of its Enter
};

// The key word of one ASCII byte (00h-7Fh) on a US keyboard, none for
// bytes that no key gives.
std::optional<platform::KeyWord> asciiKey(std::uint8_t ch);

} // namespace common
