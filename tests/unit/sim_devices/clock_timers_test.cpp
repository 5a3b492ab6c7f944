/*
 * Tests the virtual clock, the port bus and the PC timer device. Each port access and each clock
 * read advances the clock by a fixed step, delay adds exact milliseconds, and wall-clock time
 * counts from a configurable start. TimersTest attaches PcTimers to a PortBus that shares one
 * clock. It checks the port B refresh bit, the gate bits kept beside it, and the channel 1 count.
 */
#include "sim/devices/pc_timers.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/virtual_clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace sim {
namespace {

TEST(PortBus, UnclaimedPortsFloatHighAndEveryAccessCostsTime) {
    VirtualClock clock;
    PortBus bus(clock);
    // No device claims these ports, so reads return all ones at any width.
    EXPECT_EQ(bus.in8(0x0CA3), 0xFF);
    EXPECT_EQ(bus.in32(0x0CFC), 0xFFFFFFFFu);
    bus.out8(0x0CA3, 0x61);
    bus.out32(0x0CF8, 0x80000000u);
    // Two reads and two writes, each costing kPortAccessNanos.
    EXPECT_EQ(clock.nanos(), 4 * VirtualClock::kPortAccessNanos);
}

TEST(VirtualClockTest, BusyWaitOnMillisEnds) {
    VirtualClock clock;
    const std::uint64_t start = clock.millis();
    std::uint64_t reads = 0;
    while (clock.millis() < start + 5) {
        // The guard fails the test instead of hanging if millis() never advanced.
        ASSERT_LT(++reads, 1'000'000u);
    }
    // Every read (the first, those in the loop and the one that ended it)
    // moved the clock by the same small step.
    EXPECT_EQ(reads + 2, 5'000'000 / VirtualClock::kClockReadNanos);
}

TEST(VirtualClockTest, DelayAdvancesExactly) {
    VirtualClock clock;
    for (const std::uint32_t ms : {0u, 1u, 200u, 10'000u}) {
        SCOPED_TRACE(ms);
        const std::uint64_t before = clock.nanos();
        clock.delay(ms);
        EXPECT_EQ(clock.nanos() - before, std::uint64_t{ms} * 1'000'000);
    }
    const std::uint64_t before = clock.micros();
    clock.delay(3);
    EXPECT_EQ(clock.micros() - before, 3000u);
}

TEST(VirtualClockTest, EpochSecondsForTimeStamps) {
    VirtualClock clock;
    const std::uint32_t start = clock.secondsSinceEpoch();
    EXPECT_EQ(start, 1767254400u) << "2026-01-01 08:00:00";
    clock.delay(2500);
    // 2500 ms adds only 2 whole seconds, because the fraction is dropped.
    EXPECT_EQ(clock.secondsSinceEpoch(), start + 2);
}

TEST(VirtualClockTest, WallClockRunsFromTheConfiguredStart) {
    struct Case {
        const char* what;
        ClockStart start;
        std::uint32_t delayMs;
        int year, month, day, hour, minute, second, wday, yday;
    };
    // tm_yday counts from 0, so the leap-day case lands on the 29th of the second month with yday
    // 31 + 28 = 59.
    const std::vector<Case> cases = {
        {"default start", {}, 0, 2026, 1, 1, 8, 0, 0, 4, 0},
        {"ninety minutes on", {}, 90 * 60 * 1000, 2026, 1, 1, 9, 30, 0, 4, 0},
        {"past midnight", {2026, 1, 1, 23, 59, 59}, 2000, 2026, 1, 2, 0, 0, 1, 5, 1},
        {"new year", {2026, 12, 31, 23, 59, 59}, 1000, 2027, 1, 1, 0, 0, 0, 5, 0},
        {"leap day", {2028, 2, 28, 23, 59, 30}, 60'000, 2028, 2, 29, 0, 0, 30, 2, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock(c.start);
        clock.delay(c.delayMs);
        const std::tm t = clock.localTime();
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_sec, c.second);
        EXPECT_EQ(t.tm_wday, c.wday);
        EXPECT_EQ(t.tm_yday, c.yday);
        // secondsSinceMidnight must agree with the broken-down time.
        EXPECT_EQ(clock.secondsSinceMidnight(),
                  static_cast<std::uint32_t>(c.hour * 3600 + c.minute * 60 + c.second));
    }
}

class TimersTest : public ::testing::Test {
  protected:
    void SetUp() override { timers.attachTo(bus); }
    // Declared before bus and timers, so it is constructed first and both can receive it in their
    // initializers.
    VirtualClock clock;
    PortBus bus{clock};
    PcTimers timers{clock};
};

TEST_F(TimersTest, RefreshBitTogglesEveryFifteenMicroseconds) {
    std::vector<std::uint64_t> toggles;
    std::uint8_t last = bus.in8(PcTimers::kPortB) & PcTimers::kRefreshBit;
    // Each bus read costs time, so the loop advances the clock by itself. Every interval between
    // toggles must equal kRefreshToggleNanos exactly.
    while (clock.nanos() < 1'500'000) {
        const std::uint8_t bit = bus.in8(PcTimers::kPortB) & PcTimers::kRefreshBit;
        if (bit != last) {
            toggles.push_back(clock.nanos());
            last = bit;
        }
    }
    ASSERT_GE(toggles.size(), 99u);
    for (std::size_t i = 1; i < toggles.size(); ++i) {
        EXPECT_EQ(toggles[i] - toggles[i - 1], PcTimers::kRefreshToggleNanos) << "toggle " << i;
    }
}

TEST_F(TimersTest, PortBKeepsItsGateBitsBesideTheRefreshBit) {
    bus.out8(PcTimers::kPortB, 0xFF);
    for (int i = 0; i < 40; ++i) {
        // After writing FFh, only 0Fh remains in the bits other than the refresh bit, on every
        // read.
        EXPECT_EQ(bus.in8(PcTimers::kPortB) & ~PcTimers::kRefreshBit, 0x0F);
    }
}

TEST_F(TimersTest, ChannelOneCountsDownFromTheRefreshDivisorAtTheTimerRate) {
    // Sample far faster than the counter moves, straight at the device.
    std::uint8_t last = timers.in8(PcTimers::kChannel1Port);
    EXPECT_EQ(last, PcTimers::kRefreshDivisor);
    std::uint64_t steps = 0;
    while (clock.nanos() < 1'000'000) {
        clock.advance(100);
        const std::uint8_t value = timers.in8(PcTimers::kChannel1Port);
        if (value == last) {
            continue;
        }
        // The count runs down to 1 and then reloads kRefreshDivisor.
        const std::uint8_t expected = last == 1 ? PcTimers::kRefreshDivisor : last - 1;
        ASSERT_EQ(value, expected) << "after " << steps << " steps";
        last = value;
        ++steps;
    }
    // 1 ms at 1.193182 MHz.
    EXPECT_GE(steps, 1192u);
    EXPECT_LE(steps, 1194u);
}

TEST_F(TimersTest, ChannelOneBitOneChangesEveryMicrosecondOrTwo) {
    // What the microsecond wait counts: toggles of bit 1 read through the bus.
    std::uint8_t last = bus.in8(PcTimers::kChannel1Port) & 0x02;
    std::uint64_t toggles = 0;
    const std::uint64_t start = clock.nanos();
    while (clock.nanos() - start < 1'000'000) {
        // Each bus read advances the clock, so the loop ends after 1 ms of reads.
        const std::uint8_t bit = bus.in8(PcTimers::kChannel1Port) & 0x02;
        toggles += bit != last ? 1 : 0;
        last = bit;
    }
    EXPECT_GT(toggles, 450u);
    EXPECT_LT(toggles, 700u);
}

} // namespace
} // namespace sim
