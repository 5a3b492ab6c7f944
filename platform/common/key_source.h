#pragma once

#include "common/key_mapper.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace common {

// Key words read from a file descriptor through the KeyMapper. A sequence
// that stops half-way (a lone ESC) is taken as complete when nothing more
// arrives within kSequenceWaitMs.
class KeySource {
  public:
    static constexpr int kSequenceWaitMs = 50;

    // With `watchResize` a change of the terminal's size (once resize
    // notices are on) is taken as the key word kScreenResized.
    explicit KeySource(int fd, bool watchResize = false) : fd_(fd), watchResize_(watchResize) {}

    // The next key; waits for one when `wait`. None when there is no key yet
    // (not waiting) or the input has ended.
    std::optional<platform::KeyWord> take(bool wait);
    // True when take(false) would give a key.
    bool available();
    // True when the input has ended and every key was taken.
    bool ended() const { return eof_ && keys_.empty() && pending_.empty(); }
    // Drops keys and bytes read but not yet taken.
    void discard();

  private:
    bool fill(int timeoutMs); // false when nothing arrived in time
    void decode(bool moreMayFollow);

    int fd_;
    bool watchResize_ = false;
    bool eof_ = false;
    KeyMapper mapper_;
    std::vector<std::uint8_t> pending_;
    std::deque<platform::KeyWord> keys_;
};

// The rule against a program that waits for keys forever once its input has
// ended: every read after the end counts, and past `limit` reads `giveUp`
// runs (by default: one line on standard error, exit code 3).
class EndOfInputGuard {
  public:
    static constexpr int kDefaultLimit = 1000;
    static constexpr int kExitCode = 3;
    static constexpr const char* kMessage = "keyboard input ended while a key was awaited";

    EndOfInputGuard(int limit = kDefaultLimit, std::function<void()> giveUp = {});
    // Counts one read after the end; returns kEndOfInput.
    platform::KeyWord hit();

  private:
    int limit_;
    int count_ = 0;
    std::function<void()> giveUp_;
};

} // namespace common
