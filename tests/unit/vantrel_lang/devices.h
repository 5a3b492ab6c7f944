#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"

#include <functional>
#include <vector>

namespace vantrel::test {

// Plays a script of BIOS key words (then the end of input). A key becomes
// available only after `pollsPerKey` polls, so waits can be timed.
class ScriptKeyboard final : public platform::Keyboard {
  public:
    explicit ScriptKeyboard(std::vector<platform::KeyWord> script, int pollsPerKey = 0)
        : script_(std::move(script)), pollsPerKey_(pollsPerKey) {}
    platform::KeyWord readKey() override {
        if (beforeRead)
            beforeRead(reads);
        ++reads;
        polls_ = 0;
        return next_ < script_.size() ? script_[next_++] : platform::kEndOfInput;
    }
    bool keyAvailable() override {
        if (onPoll)
            onPoll();
        return ++polls_ > pollsPerKey_;
    }
    void flush() override {}

    std::function<void(int)> beforeRead;
    std::function<void()> onPoll;
    int reads = 0;

  private:
    std::vector<platform::KeyWord> script_;
    std::size_t next_ = 0;
    int pollsPerKey_;
    int polls_ = 0;
};

// A clock that moves only when delayed; seconds since midnight wrap at
// 24 hours.
class StepClock final : public platform::Clock {
  public:
    std::uint64_t millis() override { return now; }
    std::uint64_t micros() override { return now * 1000; }
    void delay(std::uint32_t milliseconds) override { now += milliseconds; }
    std::uint32_t secondsSinceMidnight() override {
        return static_cast<std::uint32_t>((now / 1000) % 86400);
    }
    std::tm localTime() override { return std::tm{}; }
    std::uint64_t now = 0;
};

namespace kw {
inline constexpr platform::KeyWord kUp = 0x48E0;
inline constexpr platform::KeyWord kDown = 0x50E0;
inline constexpr platform::KeyWord kPageDown = 0x51E0;
inline constexpr platform::KeyWord kEsc = 0x011B;
inline constexpr platform::KeyWord kTab = 0x0F09;
inline constexpr platform::KeyWord kEnter = 0x1C0D;
inline constexpr platform::KeyWord kLetterX = 0x2D78;
} // namespace kw

} // namespace vantrel::test
