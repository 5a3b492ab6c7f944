#pragma once

// What the pellam fuzz targets share: one run of the utility over in-memory
// files, a keyboard whose input has ended, a clock that stands still, and
// output that is thrown away. Header only; each target includes it.

#include "common/memory_dos.h"
#include "common/require.h"
#include "core/output_sink.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/keyboard.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

class EndedKeyboard final : public platform::Keyboard {
  public:
    platform::KeyWord readKey() override { return platform::kEndOfInput; }
    bool keyAvailable() override { return true; }
    void flush() override {}
};

class StillClock final : public platform::Clock {
  public:
    std::uint64_t millis() override { return now_ / 1000; }
    std::uint64_t micros() override { return now_; }
    void delay(std::uint32_t ms) override { now_ += std::uint64_t{ms} * 1000; }
    std::uint32_t secondsSinceMidnight() override { return 0; }
    std::tm localTime() override { return std::tm{}; }

  private:
    std::uint64_t now_ = 0;
};

class DiscardSink final : public pellam::OutputSink {
  public:
    void write(std::string_view text) override { written += text.size(); }
    void flush() override {}
    bool terminal() const override { return false; }
    std::size_t written = 0;
};

// One run of the utility with the fuzz input as the file `name`.
struct Rig {
    Rig(std::string_view name, std::span<const std::uint8_t> bytes) {
        dos.files[MemoryDos::key(name)] = std::string(bytes.begin(), bytes.end());
    }

    EndedKeyboard keyboard;
    StillClock clock;
    MemoryDos dos;
    platform::MapEnvironment env;
    DiscardSink out;
    pellam::RunContext run{pellam::ConsolePlatform{keyboard, dos, env, clock}, out};
};

} // namespace fuzz
