#include "fake_machine.h"

#include <gtest/gtest.h>
#include <numeric>

namespace pellam {
namespace {

using test::BmcRig;
using test::Bytes;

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
    rig.kcs.respond = test::answerWith({0x20, 0x01, 0x00, 0x51});
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.kcs.requests, std::vector<Bytes>{Bytes({0x18, 0x01})});
    EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x20, 0x01, 0x00, 0x51}));
    EXPECT_EQ(rig.kcs.state, test::KcsDevice::Idle);
    EXPECT_FALSE(rig.kcs.obf); // the closing byte was read
    EXPECT_TRUE(rig.clock.delays.empty());
}

TEST_F(KcsExchangeTest, ALongerRequestPassesEveryByteInOrder) {
    Bytes request = {0x28, 0x24};
    for (std::uint8_t i = 0; i < 30; ++i)
        request.push_back(static_cast<std::uint8_t>(0xA0 + i));
    EXPECT_EQ(exchange(request), 0);
    ASSERT_EQ(rig.kcs.requests.size(), 1U);
    EXPECT_EQ(rig.kcs.requests[0], request);
}

TEST_F(KcsExchangeTest, AnyChannelOffsetIsResetToTwo) {
    rig.run.transport.channelOffset = 0;
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.run.transport.channelOffset, 2);
    EXPECT_EQ(rig.kcs.requests.size(), 1U);
}

TEST_F(KcsExchangeTest, ThirtyThreeResponseBytesOverflowAfterKeepingThirtyTwo) {
    Bytes data(30);
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    rig.kcs.respond = test::answerWith(data); // 3 header bytes + 30 = 33
    EXPECT_EQ(exchange({0x18, 0x01}), kReadPhase | 8);
    ASSERT_EQ(length, 32);
    Bytes expected = {0x1C, 0x01, 0x00};
    expected.insert(expected.end(), data.begin(), data.begin() + 29);
    EXPECT_EQ(got(), expected);
    EXPECT_TRUE(paused());
}

TEST_F(KcsExchangeTest, ThirtyTwoResponseBytesAreAccepted) {
    rig.kcs.respond = test::answerWith(Bytes(29, 0x5A));
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(length, 32);
}

TEST_F(KcsExchangeTest, FailuresGiveThePhaseCodeAndPauseTwoHundredMilliseconds) {
    struct Case {
        const char* name;
        void (*fault)(test::KcsDevice&);
        ExchangeStatus status;
        std::uint64_t atLeastMs; // virtual time the failure costs
        std::uint16_t kept = 0;  // response bytes received before the failure
    };
    // After the failure the error exit runs, except where the BMC takes no
    // byte at all.
    const Case cases[] = {
        {"input buffer never empties", [](test::KcsDevice& d) { d.ibfStuck = true; }, 0x102, 608},
        {"no read state after the last byte", [](test::KcsDevice& d) { d.stayInWrite = true; },
         0x101, 0},
        {"no response byte", [](test::KcsDevice& d) { d.silent = true; }, 0x202, 9216},
        {"error state after the first byte", [](test::KcsDevice& d) { d.errorOnRead = true; },
         0x201, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.kcs = test::KcsDevice{};
        c.fault(rig.kcs);
        rig.clock.delays.clear();
        const std::uint64_t start = rig.clock.now;
        EXPECT_EQ(exchange({0x18, 0x01}), c.status);
        EXPECT_EQ(length, c.kept);
        EXPECT_EQ(rig.clock.delays, std::vector<std::uint32_t>{201});
        EXPECT_GE(rig.elapsedSince(start), (c.atLeastMs + 201) * 1000);
        EXPECT_LE(rig.elapsedSince(start), (c.atLeastMs * 11 / 10 + 251) * 1000);
        if (!rig.kcs.ibfStuck) {
            EXPECT_EQ(rig.kcs.aborts, 1);
            EXPECT_EQ(rig.kcs.state, test::KcsDevice::Idle) << "left idle for the next request";
            EXPECT_EQ(rig.kcs.requests.size(), 1u) << "the BMC had the request: not sent again";
        }
    }
}

TEST_F(KcsExchangeTest, TheErrorStateIsLeftThroughTheErrorExit) {
    struct Case {
        const char* name;
        void (*fault)(test::KcsDevice&);
    };
    const Case cases[] = {
        // An earlier exchange or program left it there.
        {"found in the error state", [](test::KcsDevice& d) { d.state = test::KcsDevice::Error; }},
        // The write phase fails before the BMC has the request: sent once more.
        {"error state at WRITE_START", [](test::KcsDevice& d) { d.errorOnWriteStart = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.kcs = test::KcsDevice{};
        rig.kcs.respond = test::answerWith({0x42});
        c.fault(rig.kcs);
        EXPECT_EQ(exchange({0x18, 0x01}), 0);
        EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x42}));
        EXPECT_EQ(rig.kcs.aborts, 1);
        EXPECT_EQ(rig.kcs.requests, std::vector<Bytes>{Bytes({0x18, 0x01})});
    }
}

TEST_F(KcsExchangeTest, AnInterfaceThatStaysInErrorFailsAfterOneErrorExit) {
    rig.kcs.errorOnWriteStart = 2;
    EXPECT_EQ(exchange({0x18, 0x01}), 0x101);
    EXPECT_EQ(rig.kcs.aborts, 2) << "after the first try and after the second";
    EXPECT_TRUE(rig.kcs.requests.empty());
    EXPECT_EQ(rig.kcs.state, test::KcsDevice::Idle);
}

TEST_F(KcsExchangeTest, ADeadRefreshBitCannotHangAStatusWait) {
    rig.ports.refreshAlive = false;
    rig.kcs.ibfStuck = true;
    EXPECT_EQ(exchange({0x18, 0x01}), 0x102);
}

TEST_F(KcsExchangeTest, AnOutputFlagThatNeverClearsCannotHangTheDrain) {
    rig.kcs.obfStuck = true;
    rig.kcs.respond = test::answerWith({0x42});
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x42}));
    EXPECT_LT(rig.kcs.dataReads, 1000);
}

TEST_F(KcsExchangeTest, NoInterfaceAtAllFailsTheWritePhase) {
    rig.ports.kcs = nullptr; // both registers float at FFh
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
    rig.kcs.respond = test::answerWith({0x20, 0x81});
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.out.text(), "\nSnd: 18 01 \nRec: 1C 01 00 20 81 ");
}

TEST_F(KcsExchangeTest, TraceOfAFailureNamesTheCodeBeforeAndAfterTheReceivedBytes) {
    rig.run.bmc.trace = true;
    rig.kcs.silent = true;
    EXPECT_EQ(exchange({0x0A, 0x10}), 0x202);
    EXPECT_EQ(rig.out.text(), "\nSnd: 0A 10 \nResponse = 02\n\nRec: \nResponse = 02\n");
}

TEST_F(KcsExchangeTest, NoTraceWithoutTheFlag) {
    EXPECT_EQ(exchange({0x18, 0x01}), 0);
    EXPECT_EQ(rig.out.text(), "");
}

} // namespace
} // namespace pellam
