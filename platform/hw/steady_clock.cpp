/*
 * Real time. millis and micros count steady_clock time since the object was constructed, the two
 * waits put the calling thread to sleep, and the wall-clock methods read local time.
 */
#include "hw/steady_clock.h"

#include <thread>

namespace hw {

std::uint64_t SteadyClock::millis() {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::uint64_t SteadyClock::micros() {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void SteadyClock::delay(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SteadyClock::pauseMicros(std::uint32_t micros) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

std::uint32_t SteadyClock::secondsSinceMidnight() {
    std::tm t = localTime();
    // For example, 14:30:05 gives 52205.
    return static_cast<std::uint32_t>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
}

std::tm SteadyClock::localTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime_r fills t itself rather than a shared static buffer.
    localtime_r(&now, &t);
    return t;
}

} // namespace hw
