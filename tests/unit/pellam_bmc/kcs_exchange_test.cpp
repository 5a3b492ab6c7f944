#include "fake_machine.h"

#include <gtest/gtest.h>
#include <numeric>

namespace pellam {
namespace {

using sim::FaultKind;
using test::BmcRig;
using test::Bytes;
using test::kcsFault;

namespace kcs = platform::kcs;

// The simulated refresh bit toggles every 15 us, so a status wait of N cycles
// of 66 toggles lasts N x 990 us there, a little under N milliseconds.
constexpr std::uint64_t kSimMicrosPerTickCycle = 66 * 15;

class KcsExchangeTest : public ::testing::Test {
  protected:
    ExchangeStatus exchange(const Bytes& request, Settle settle = Settle::No) {
        received.assign(kMessageBufferSize, 0xEE);
        length = 0xFFFF;
        return proto.kcsExchange(request, received, length, settle);
    }
    Bytes got() const { return Bytes(received.begin(), received.begin() + length); }
    bool paused() const {
        const auto& d = rig.clock.delays;
        return std::find(d.begin(), d.end(), 201U) != d.end();
    }

    BmcRig rig;
    CProto proto{rig.run};
    Bytes received;
    std::uint16_t length = 0;
};

TEST_F(KcsExchangeTest, WritesTheRequestAndCollectsTheResponse) {
    rig.bmc.respond = test::answerWith({0x20, 0x01, 0x00, 0x51});
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.bmc.requests, std::vector<Bytes>{Bytes({0x18, 0x01})});
    EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x20, 0x01, 0x00, 0x51}));
    const std::uint8_t status = rig.kcsStatus();
    EXPECT_EQ(status & kcs::kStateMask, kcs::kIdleState);
    EXPECT_EQ(status & kcs::kObf, 0); // the closing byte was read
    EXPECT_TRUE(rig.clock.delays.empty());
}

TEST_F(KcsExchangeTest, ALongerRequestPassesEveryByteInOrder) {
    Bytes request = {0x28, 0x24};
    for (std::uint8_t i = 0; i < 30; ++i)
        request.push_back(static_cast<std::uint8_t>(0xA0 + i));
    EXPECT_EQ(exchange(request), 0);
    ASSERT_EQ(rig.bmc.requests.size(), 1U);
    EXPECT_EQ(rig.bmc.requests[0], request);
}

TEST_F(KcsExchangeTest, AnyChannelOffsetIsResetToTwo) {
    proto.state().channelOffset = 0;
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(proto.state().channelOffset, 2);
    EXPECT_EQ(rig.bmc.requests.size(), 1U);
}

TEST_F(KcsExchangeTest, ThirtyThreeResponseBytesOverflowAfterKeepingThirtyTwo) {
    Bytes data(30);
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    rig.bmc.respond = test::answerWith(data); // 3 header bytes + 30 = 33
    EXPECT_EQ(exchange({0x18, 0x01}), kReadPhase | 8);
    ASSERT_EQ(length, 32);
    Bytes expected = {0x1C, 0x01, 0x00};
    expected.insert(expected.end(), data.begin(), data.begin() + 29);
    EXPECT_EQ(got(), expected);
    EXPECT_TRUE(paused());
}

TEST_F(KcsExchangeTest, ThirtyTwoResponseBytesAreAccepted) {
    rig.bmc.respond = test::answerWith(Bytes(29, 0x5A));
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(length, 32);
}

TEST_F(KcsExchangeTest, FailuresGiveThePhaseCodeAndPauseTwoHundredMilliseconds) {
    struct Case {
        const char* name;
        std::vector<sim::FaultRule> faults;
        ExchangeStatus status;
        std::uint64_t atLeastMs; // status waits the failure costs, in cycles of 66 toggles
        std::uint16_t kept = 0;  // response bytes received before the failure
        bool ibfStuck = false;
    };
    // After the failure the error exit runs (not on an idle interface).
    const Case cases[] = {
        // A request before got the BMC stuck: from then on it takes no byte.
        {"input buffer never empties", {kcsFault(FaultKind::IbfStuck)}, 0x102, 608, 0, true},
        {"no read state after the last byte", {kcsFault(FaultKind::NoReadState)}, 0x101, 0},
        {"no response byte", {kcsFault(FaultKind::NoAnswer)}, 0x202, 9216},
        {"error state after the first byte", {kcsFault(FaultKind::ErrorOnRead)}, 0x201, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.restart(c.faults);
        if (c.ibfStuck) {
            EXPECT_EQ(exchange({0x18, 0x01}), 0x102);
            rig.bmc.requests.clear();
        }
        rig.clock.delays.clear();
        const std::uint64_t start = rig.now();
        EXPECT_EQ(exchange({0x18, 0x01}), c.status);
        EXPECT_EQ(length, c.kept);
        EXPECT_EQ(rig.clock.delays, std::vector<std::uint32_t>{201});
        EXPECT_GE(rig.elapsedSince(start), c.atLeastMs * kSimMicrosPerTickCycle + 201'000);
        // With IBF stuck in the middle of the request, not idle, the error
        // exit is tried too and its first wait runs out as well.
        const std::uint64_t waits = c.ibfStuck ? 2 : 1;
        EXPECT_LE(rig.elapsedSince(start), (waits * c.atLeastMs * 11 / 10 + 251) * 1000);
        if (c.ibfStuck) {
            EXPECT_TRUE(rig.bmc.requests.empty()) << "nothing more reaches the BMC";
            EXPECT_EQ(rig.ports.aborts, 0) << "the error exit cannot even start";
        } else {
            EXPECT_EQ(rig.ports.aborts, 1);
            EXPECT_EQ(rig.kcsState(), kcs::kIdleState) << "left idle for the next request";
            EXPECT_EQ(rig.bmc.requests.size(), 1u) << "the BMC had the request: not sent again";
        }
    }
}

// Some interfaces hold IBF after the last request byte until the answer is
// ready: a BMC busy for seconds is waited for as long as for an answer.
TEST_F(KcsExchangeTest, ABmcBusyAfterTheLastByteIsWaitedForLikeAnAnswer) {
    sim::FaultRule twoSeconds = kcsFault(FaultKind::IbfBusy, 1);
    twoSeconds.length = 2'000'000;
    sim::FaultRule twelveSeconds = kcsFault(FaultKind::IbfBusy); // past the 9216 ms wait
    twelveSeconds.length = 12'000'000;
    rig.restart({twoSeconds, twelveSeconds});
    rig.bmc.respond = test::answerWith({0x42});
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x42}));

    EXPECT_EQ(exchange({0x18, 0x01}), 0x102);
    EXPECT_EQ(rig.bmc.requests.size(), 2u) << "the BMC had it: not sent again";
}

// A slow BMC (IBF held after the last request byte) is waited for with a
// few quick status reads and then reads spaced out up to 1 ms, in both
// kinds of wait (the timer bit counted, or the clock on a real machine):
// the request succeeds within a pause of the answer, with about one read
// per millisecond. A BMC that never answers fails after the whole output
// wait (9216 cycles, then the 201 ms pause), as long as ever.
TEST_F(KcsExchangeTest, ASlowBmcIsWaitedForWithFewStatusReads) {
    constexpr std::uint64_t kFailurePause = 201'000;
    struct Case {
        const char* name;
        bool timerBitsKeep;
        std::uint32_t busyMicros;  // 0: the BMC never answers
        std::uint64_t cycleMicros; // one wait cycle: 66 toggles, simulated or nominal
    };
    const Case cases[] = {
        {"timer bit, prompt BMC", true, 1, kSimMicrosPerTickCycle},
        {"timer bit, 20 ms", true, 20'000, kSimMicrosPerTickCycle},
        {"timer bit, 300 ms", true, 300'000, kSimMicrosPerTickCycle},
        {"timer bit, no answer", true, 0, kSimMicrosPerTickCycle},
        {"clock, prompt BMC", false, 1, 0},
        {"clock, 20 ms", false, 20'000, 0},
        {"clock, 300 ms", false, 300'000, 0},
        {"clock, no answer", false, 0, 66 * 15'085},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultRule rule =
            kcsFault(c.busyMicros == 0 ? FaultKind::NoAnswer : FaultKind::IbfBusy);
        rule.length = c.busyMicros;
        rig.restart({rule});
        rig.clock.timerBitsKeep = c.timerBitsKeep;
        rig.bmc.respond = test::answerWith({0x42});
        rig.ports.statusReads = 0;
        const std::uint64_t start = rig.now();
        const ExchangeStatus status = exchange({0x18, 0x01});
        const std::uint64_t took = rig.elapsedSince(start);
        if (c.busyMicros != 0) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x42}));
            EXPECT_LE(took, c.busyMicros + 1000 + 200);
            EXPECT_LE(rig.ports.statusReads, static_cast<int>(100 + c.busyMicros / 1000));
        } else {
            // The nominal length in 1000ths of a microsecond per cycle for the clock.
            const std::uint64_t wait =
                c.timerBitsKeep ? 9216 * c.cycleMicros : 9216 * c.cycleMicros / 1000;
            EXPECT_EQ(status, 0x202);
            EXPECT_GE(took, wait + kFailurePause);
            EXPECT_LE(took, wait + kFailurePause + 2000);
            EXPECT_LE(rig.ports.statusReads, 9216 + 200);
        }
    }
}

TEST_F(KcsExchangeTest, TheErrorStateIsLeftThroughTheErrorExit) {
    struct Case {
        const char* name;
        std::vector<sim::FaultRule> faults;
        bool leftInError;
    };
    const Case cases[] = {
        // An earlier exchange or program left it there.
        {"found in the error state", {}, true},
        // The write phase fails before the BMC has the request: sent once more.
        {"error state at WRITE_START", {kcsFault(FaultKind::ErrorOnWriteStart, 1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.restart(c.faults);
        rig.bmc.respond = test::answerWith({0x42});
        if (c.leftInError)
            rig.leaveInErrorState();
        EXPECT_EQ(exchange({0x18, 0x01}), 0);
        EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x42}));
        EXPECT_EQ(rig.ports.aborts, 1);
        EXPECT_EQ(rig.bmc.requests, std::vector<Bytes>{Bytes({0x18, 0x01})});
    }
}

TEST_F(KcsExchangeTest, AnInterfaceThatStaysInErrorFailsAfterOneErrorExit) {
    rig.restart({kcsFault(FaultKind::ErrorOnWriteStart, 2)});
    EXPECT_EQ(exchange({0x18, 0x01}), 0x101);
    EXPECT_EQ(rig.ports.aborts, 2) << "after the first try and after the second";
    EXPECT_TRUE(rig.bmc.requests.empty());
    EXPECT_EQ(rig.kcsState(), kcs::kIdleState);
}

TEST_F(KcsExchangeTest, ADeadRefreshBitCannotHangAStatusWait) {
    rig.ports.refreshAlive = false;
    rig.restart({kcsFault(FaultKind::IbfStuck)});
    EXPECT_EQ(exchange({0x18, 0x01}), 0x102);
    EXPECT_EQ(exchange({0x18, 0x01}), 0x102) << "stuck from the start";
}

// An output register that stays full: the answer to the first request leaves
// OBF set for good, and the next request starts with a byte to drain after
// WRITE_START as well.
TEST_F(KcsExchangeTest, AnOutputFlagThatNeverClearsCannotHangTheDrain) {
    rig.restart({kcsFault(FaultKind::ObfStuck, 1), kcsFault(FaultKind::StaleByte)});
    rig.bmc.respond = test::answerWith({0x42});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(exchange({0x18, 0x01}), 0);
        EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x42}));
    }
    EXPECT_GE(rig.ports.dataReads, 64) << "the drain met the stuck flag";
    EXPECT_LT(rig.ports.dataReads, 1000);
}

TEST_F(KcsExchangeTest, NoInterfaceAtAllFailsTheWritePhase) {
    rig.noKcs(); // both registers float at FFh
    EXPECT_EQ(exchange({0x18, 0x01}), 0x102);
}

TEST_F(KcsExchangeTest, ASettledExchangeWaitsTenSecondsBetweenThePhasesOnce) {
    EXPECT_EQ(exchange({0x28, 0x27}, Settle::AfterWrite), 0);
    EXPECT_EQ(rig.clock.delays, std::vector<std::uint32_t>(100, 101));
    rig.clock.delays.clear();
    EXPECT_EQ(exchange({0x28, 0x27}), 0);
    EXPECT_TRUE(rig.clock.delays.empty());
}

TEST_F(KcsExchangeTest, TraceShowsSentAndReceivedBytes) {
    rig.run.bmc.trace = true;
    rig.bmc.respond = test::answerWith({0x20, 0x81});
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.out.text(), "\nSnd: 18 01 \nRec: 1C 01 00 20 81 ");
}

TEST_F(KcsExchangeTest, TraceOfAFailureNamesTheCodeBeforeAndAfterTheReceivedBytes) {
    rig.run.bmc.trace = true;
    rig.restart({kcsFault(FaultKind::NoAnswer)});
    EXPECT_EQ(exchange({0x0A, 0x10}), 0x202);
    EXPECT_EQ(rig.out.text(), "\nSnd: 0A 10 \nResponse = 02\n\nRec: \nResponse = 02\n");
}

TEST_F(KcsExchangeTest, NoTraceWithoutTheFlag) {
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.out.text(), "");
}

} // namespace
} // namespace pellam
