#pragma once

#include "platform/clock.h"

#include <chrono>

namespace hw {

// Real time: a monotonic clock from construction for waits and time-outs,
// the local wall clock for time stamps.
class SteadyClock final : public platform::Clock {
  public:
    std::uint64_t millis() override;
    std::uint64_t micros() override;
    void delay(std::uint32_t milliseconds) override;
    void pauseMicros(std::uint32_t micros) override;
    std::uint32_t secondsSinceMidnight() override;
    std::tm localTime() override;
    bool timerBitsKeepTime() const override { return false; }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace hw
