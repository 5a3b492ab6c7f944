#pragma once

// The console-side fakes a FRU model test needs: keys, in-memory DOS files,
// environment variables and a clock that shows a chosen local time.

#include "../pellam_input/fake_platform.h"
#include "console/lib_funct.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace pellam::test {

class SetClock final : public platform::Clock {
  public:
    std::tm now{};
    std::uint64_t millis() override { return 0; }
    std::uint64_t micros() override { return 0; }
    void delay(std::uint32_t) override {}
    std::uint32_t secondsSinceMidnight() override { return 0; }
    std::tm localTime() override { return now; }
};

inline std::tm civilTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

struct FruRig {
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    SetClock clock;
    StringSink out;
    RunContext run{ConsolePlatform{keyboard, dos, env, clock}, out};
    LibFunct console{run};
};

using Bytes = std::vector<std::uint8_t>;

} // namespace pellam::test
