/*
 * Turns a start date and time into seconds since 1970 and adds a nanosecond counter on top. Each
 * reading derives wall-clock values from that base plus the whole seconds elapsed. millis, micros,
 * secondsSinceMidnight and localTime each charge kClockReadNanos before reading, so repeated reads
 * move time forward, while nanos and secondsSinceEpoch only look. delay and pauseMicros simply add
 * their span to the counter.
 */
#include "sim/devices/virtual_clock.h"

#include <chrono>

namespace sim {

namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Treats the fields as a civil date on the system-clock calendar with no time-zone shift, so
// 1970-01-02 08:00:00 gives 86400 + 28800 = 115200.
std::int64_t toSeconds(const ClockStart& start) {
    using namespace std::chrono;
    const year_month_day date{year{start.year}, month{static_cast<unsigned>(start.month)},
                              day{static_cast<unsigned>(start.day)}};
    const auto midnight = sys_days{date}.time_since_epoch();
    return duration_cast<seconds>(midnight).count() + start.hour * 3600 + start.minute * 60 +
           start.second;
}

} // namespace

VirtualClock::VirtualClock(ClockStart start) : startSeconds_(toSeconds(start)) {}

// Only whole elapsed seconds count, so 2.9 s on the counter adds 2; the sum is then cut to 32
// bits.
std::uint32_t VirtualClock::secondsSinceEpoch() const {
    return static_cast<std::uint32_t>(startSeconds_ +
                                      static_cast<std::int64_t>(nanos_ / kNanosPerSecond));
}

std::uint64_t VirtualClock::millis() {
    advance(kClockReadNanos);
    return nanos_ / 1'000'000;
}

std::uint64_t VirtualClock::micros() {
    advance(kClockReadNanos);
    return nanos_ / 1'000;
}

void VirtualClock::delay(std::uint32_t milliseconds) {
    advance(std::uint64_t{milliseconds} * 1'000'000);
}

std::uint32_t VirtualClock::secondsSinceMidnight() {
    advance(kClockReadNanos);
    // With the default 08:00 start and 30 s elapsed, the day part is a multiple of 86400, so the
    // remainder is 28800 + 30 = 28830.
    const std::int64_t now = startSeconds_ + static_cast<std::int64_t>(nanos_ / kNanosPerSecond);
    return static_cast<std::uint32_t>(now % kSecondsPerDay);
}

std::tm VirtualClock::localTime() {
    using namespace std::chrono;
    advance(kClockReadNanos);
    const sys_seconds now{
        seconds{startSeconds_ + static_cast<std::int64_t>(nanos_ / kNanosPerSecond)}};
    // Flooring to days splits now into a date and a time of day; hh_mm_ss of the remainder yields
    // the hours, minutes and seconds.
    const sys_days today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss clock{now - today};
    std::tm out{};
    out.tm_year = static_cast<int>(date.year()) - 1900;
    out.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    out.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    out.tm_hour = static_cast<int>(clock.hours().count());
    out.tm_min = static_cast<int>(clock.minutes().count());
    out.tm_sec = static_cast<int>(clock.seconds().count());
    // c_encoding counts Sunday as 0, the same numbering tm_wday uses.
    out.tm_wday = static_cast<int>(weekday{today}.c_encoding());
    const sys_days newYear{date.year() / January / 1};
    // Days since 1 January of the same year, so New Year's Day gives 0.
    out.tm_yday = static_cast<int>((today - newYear).count());
    out.tm_isdst = 0;
    return out;
}

} // namespace sim
