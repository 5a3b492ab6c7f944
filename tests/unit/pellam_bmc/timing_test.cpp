#include "bmc/bmc_timing.h"
#include "fake_machine.h"

#include <functional>
#include <gtest/gtest.h>

namespace pellam {
namespace {

// A clock that tests set by hand and whose every read costs a microsecond.
class VirtualClock final : public platform::Clock {
  public:
    std::uint64_t micros() override { return ++now; }
    std::uint64_t millis() override { return ++now / 1000; }
    void delay(std::uint32_t milliseconds) override {
        delays.push_back(milliseconds);
        now += std::uint64_t{milliseconds} * 1000;
    }
    void pauseMicros(std::uint32_t micros) override { now += micros; }
    std::uint32_t secondsSinceMidnight() override { return 0; }
    std::tm localTime() override { return std::tm{}; }
    bool timerBitsKeepTime() const override { return timerBitsKeep; }

    std::uint64_t now = 0; // microseconds
    std::vector<std::uint32_t> delays;
    bool timerBitsKeep = true; // false: a real machine, waits measured on this clock
};

// The PC timer bits, each read toggling them (the refresh bit costs 15 us),
// or dead: reading a value that never changes, which the simulated machine's
// timers cannot give.
class TimerPorts final : public platform::Ports {
  public:
    explicit TimerPorts(VirtualClock& clock) : clock_(clock) {}

    std::uint8_t in8(std::uint16_t port) override {
        clock_.now += 1;
        if (port == 0x61) {
            ++refreshReads;
            clock_.now += 14; // one refresh toggle about every 15 us
            return refreshAlive ? (refresh ^= 0x10) : refresh;
        }
        if (port == 0x41) {
            clock_.now += 1;
            ++timer1Reads;
            return timer1Alive ? (timer1 ^= 0x02) : timer1;
        }
        return 0xFF;
    }
    void out8(std::uint16_t, std::uint8_t) override { clock_.now += 1; }
    std::uint32_t in32(std::uint16_t) override { return 0xFFFFFFFF; }
    void out32(std::uint16_t, std::uint32_t) override {}

    bool refreshAlive = true;
    bool timer1Alive = true;
    std::uint8_t refresh = 0;
    std::uint8_t timer1 = 0;
    int timer1Reads = 0;
    int refreshReads = 0;

  private:
    VirtualClock& clock_;
};

struct TimerRig {
    std::uint64_t elapsedSince(std::uint64_t start) const { return clock.now - start; }

    VirtualClock clock;
    TimerPorts ports{clock};
    test::FakeBios bios;
};

class TimingTest : public ::testing::Test {
  protected:
    TimerRig rig;
    BmcTiming timing{BmcPlatform{rig.ports, rig.bios, rig.clock}};
};

TEST_F(TimingTest, DelayAddsAMillisecondUnlessAWholeSecond) {
    struct Case {
        std::uint32_t ms;
        std::uint32_t waited;
    };
    for (const Case c : {Case{200, 201}, Case{1, 2}, Case{999, 1000}, Case{1000, 1000},
                         Case{3000, 3000}, Case{0, 0}}) {
        SCOPED_TRACE(c.ms);
        rig.clock.delays.clear();
        timing.delay(c.ms);
        EXPECT_EQ(rig.clock.delays, std::vector<std::uint32_t>{c.waited});
    }
}

TEST_F(TimingTest, DeadlinePassesOnlyOnceTheClockReachesIt) {
    // Every clock read costs the virtual clock one microsecond.
    rig.clock.now = 5'000'000;
    const std::uint64_t due = timing.deadline(10); // 5000 + 10 + 1
    rig.clock.now = 5'009'999;                     // reads 5010
    EXPECT_FALSE(timing.passed(due));
    rig.clock.now = 5'010'999; // reads 5011
    EXPECT_TRUE(timing.passed(due));

    rig.clock.now = 7'000'000;
    const std::uint64_t second = timing.deadline(1000); // no extra millisecond
    rig.clock.now = 7'999'000;
    EXPECT_FALSE(timing.passed(second));
    rig.clock.now = 7'999'999;
    EXPECT_TRUE(timing.passed(second));
}

TEST_F(TimingTest, MillisecondTicksCountSixtySixRefreshTogglesEach) {
    for (const std::uint32_t n : {0U, 1U, 40U, 300U}) {
        SCOPED_TRACE(n);
        const std::uint64_t start = rig.clock.now;
        EXPECT_EQ(timing.millisecondTicks(n), TickEnd::Counted);
        // Every refresh read costs 15 us of virtual time and toggles once.
        const std::uint64_t reads = 66ULL * n + 1;
        EXPECT_GE(rig.elapsedSince(start), reads * 15);
        EXPECT_LT(rig.elapsedSince(start), reads * 15 + 2 * reads + 10);
    }
}

TEST_F(TimingTest, MicrosecondTicksCountTimerChannelOneToggles) {
    struct Case {
        std::uint32_t n;
        int toggles; // truncate((n + 1) x 0.59659)
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{10, 6}, Case{1000, 597}}) {
        SCOPED_TRACE(c.n);
        rig.ports.timer1Reads = 0;
        EXPECT_EQ(timing.microsecondTicks(c.n), TickEnd::Counted);
        EXPECT_EQ(rig.ports.timer1Reads, c.toggles + 1); // one read for the starting value
    }
}

TEST_F(TimingTest, ADeadTimerBitEndsTheWaitByTheClock) {
    rig.ports.refreshAlive = false;
    std::uint64_t start = rig.clock.now;
    EXPECT_EQ(timing.millisecondTicks(300), TickEnd::ClockLimit);
    EXPECT_GE(rig.elapsedSince(start), 300'000U);
    EXPECT_LE(rig.elapsedSince(start), 700'000U);

    rig.ports.timer1Alive = false;
    start = rig.clock.now;
    EXPECT_EQ(timing.microsecondTicks(1000), TickEnd::ClockLimit);
    EXPECT_LE(rig.elapsedSince(start), 10'000U);
}

// On a real machine (and under QEMU, which flips the refresh bit on every
// read) the timer bits do not keep time: a wait lasts its nominal length on
// the clock and reads no timer port.
TEST_F(TimingTest, WithoutTimeKeepingTimerBitsWaitsAreMeasuredOnTheClock) {
    rig.clock.timerBitsKeep = false;
    struct Case {
        const char* name;
        std::function<TickEnd()> wait;
        std::uint64_t micros; // nominal length
    };
    const Case cases[] = {
        {"300 ms of refresh cycles", [&] { return timing.millisecondTicks(300); },
         300ULL * 66 * 15'085 / 1000},
        {"1 ms of refresh cycles", [&] { return timing.millisecondTicks(1); },
         66ULL * 15'085 / 1000},
        {"1000 us of timer channel 1", [&] { return timing.microsecondTicks(1000); },
         597ULL * 1'676 / 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.ports.refreshReads = rig.ports.timer1Reads = 0;
        const std::uint64_t start = rig.clock.now;
        EXPECT_EQ(c.wait(), TickEnd::Counted);
        EXPECT_GE(rig.elapsedSince(start), c.micros);
        EXPECT_LE(rig.elapsedSince(start), c.micros + 1000);
        EXPECT_EQ(rig.ports.refreshReads + rig.ports.timer1Reads, 0);
    }
}

// A condition wait on the clock asks quickly at first, then after pauses
// growing to 1 ms: it ends within a pause of the condition coming true,
// asking a few times per millisecond, and a condition that never holds ends
// it after exactly its nominal length, as without pauses.
TEST_F(TimingTest, AMeasuredConditionWaitAsksAtAGrowingPace) {
    rig.clock.timerBitsKeep = false;
    constexpr std::uint64_t kNominal = 608ULL * 66 * 15'085 / 1000; // 605 ms
    struct Case {
        const char* name;
        std::uint64_t trueAfter; // microseconds; 0: never
        int maxAsked;
    };
    const Case cases[] = {
        {"at once", 5, 6},
        {"after 300 us", 300, 16 + 6},
        {"after 50 ms", 50'000, 16 + 7 + 50},
        {"never", 0, 16 + 7 + 606},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t start = rig.clock.now;
        int asked = 0;
        const TickEnd end =
            timing.countToggles(kRefreshPort, kRefreshBit, 608ULL * 66, 10'000, [&] {
                ++asked;
                return c.trueAfter != 0 && rig.elapsedSince(start) >= c.trueAfter;
            });
        const std::uint64_t took = rig.elapsedSince(start);
        EXPECT_LE(asked, c.maxAsked);
        EXPECT_EQ(rig.ports.refreshReads, 0);
        if (c.trueAfter == 0) {
            EXPECT_EQ(end, TickEnd::Counted);
            EXPECT_GE(took, kNominal);
            EXPECT_LE(took, kNominal + 5);
        } else {
            EXPECT_EQ(end, TickEnd::Condition);
            EXPECT_GE(took, c.trueAfter);
            EXPECT_LE(took, c.trueAfter + 1000 + 5);
        }
    }
}

// Counting the timer bit, the condition is asked before every read at
// first, then after growing numbers of toggles; the count is the wait's
// length either way.
TEST_F(TimingTest, ACountedConditionWaitAsksAtAGrowingPace) {
    const std::uint64_t start = rig.clock.now;
    int asked = 0;
    EXPECT_EQ(timing.countToggles(kRefreshPort, kRefreshBit, 608ULL * 66, 10'000,
                                  [&] { return ++asked, false; }),
              TickEnd::Counted);
    EXPECT_EQ(rig.ports.refreshReads, 608 * 66 + 1);
    EXPECT_LE(asked, 16 + 7 + 608 + 1);
    EXPECT_GE(rig.elapsedSince(start), 608ULL * 66 * 15);
}

} // namespace
} // namespace pellam
