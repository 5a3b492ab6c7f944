/*
 * Drives BmcTransport over the fake KCS interface, on fake ports and virtual time. The fixture
 * forwards the fake's responder to a replaceable reply function and marks the interface open
 * without an open step. The tests cover the bytes written and the response decoded, the result
 * chosen by response length and command, and the pause timed on the refresh bit or on the clock
 * alone. They also cover the spaced status reads for a slow BMC, the result of each injected
 * fault, recovery through GET_STATUS/ABORT, and which interface states allow an exchange.
 */
#include "bmc/bmc_transport.h"
#include "bmc/kcs_interface.h"
#include "fake_kcs.h"
#include "fake_machine.h"
#include "messages.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::answerTo;
using test::makeRequest;

class KcsTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kcs.attachTo(ports);
        transport.state().interfaceState = kInterfaceKcs;
    }

    test::FakeClock clock;
    test::FakePorts ports{clock};
    std::function<Bytes(const Bytes&)> reply = [](const Bytes& r) { return answerTo(r, 0, {}); };
    // The lambda calls reply through this, so assigning reply later changes what the fake answers.
    // reply is declared first so it exists before kcs.
    test::FakeKcs kcs{[this](const Bytes& r) { return reply(r); }};
    std::string console;
    BmcTransport transport{ports, clock, [this](std::string_view s) { console += s; }};
};

TEST_F(KcsTransportTest, SendsMessageBytesAndFillsTheResponse) {
    reply = [](const Bytes& r) { return answerTo(r, 0x00, {0x34, 0x12, 1, 2, 3}); };
    BmcRequest request = makeRequest(0x0A, 0x43, {0x00, 0x00, 0x01, 0x00, 0x00, 0xFF});
    request.lun = 2;
    BmcResponse response;
    response.responderAddress = 0x77;

    ASSERT_EQ(transport.bmcExchange(request, response), BmcResult::Ok);

    ASSERT_EQ(kcs.requests.size(), 1u);
    // 0x2A is NetFn 0x0A shifted left two bits with LUN 2. answerTo's first byte 0x2E unpacks to
    // NetFn 0x0B and LUN 2.
    EXPECT_EQ(kcs.requests[0], (Bytes{0x2A, 0x43, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF}));
    // READ codes go to the data port, so only WRITE_START and WRITE_END reach the command log.
    EXPECT_EQ(kcs.controlCodes, (Bytes{0x61, 0x62}));
    EXPECT_EQ(response.responderAddress, 0x77); // left as the caller set it
    EXPECT_EQ(response.netFn, 0x0B);
    EXPECT_EQ(response.lun, 2);
    EXPECT_EQ(response.command, 0x43);
    EXPECT_EQ(response.completionCode, 0x00);
    ASSERT_EQ(response.dataLength, 5u);
    EXPECT_EQ(Bytes(response.data.begin(), response.data.begin() + 5),
              (Bytes{0x34, 0x12, 1, 2, 3}));
    EXPECT_EQ(kcs.state(), test::FakeKcs::kIdle);
    EXPECT_EQ(console, "");
}

TEST_F(KcsTransportTest, ResponseLengthDecidesTheResult) {
    struct Case {
        std::size_t length; // bytes the BMC sends
        BmcResult result;
        std::uint32_t dataLength;
    };
    // A full answer is three header bytes plus 61 data bytes, 64 in all. Fewer than three lacks
    // the completion code, and resizing to 65 appends a zero byte, one too many.
    const Case cases[] = {
        {0, BmcResult::KcsTooShort, 0}, {2, BmcResult::KcsTooShort, 0},
        {3, BmcResult::Ok, 0},          {4, BmcResult::Ok, 1},
        {64, BmcResult::Ok, 61},        {65, BmcResult::KcsTooLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        reply = [&](const Bytes& r) {
            Bytes full = answerTo(r, 0xC1, Bytes(61, 0x5A));
            full.resize(c.length);
            return full;
        };
        BmcResponse response;
        ASSERT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), c.result);
        if (c.result != BmcResult::Ok)
            continue;
        EXPECT_EQ(response.completionCode, 0xC1);
        EXPECT_EQ(response.dataLength, c.dataLength);
    }
}

TEST_F(KcsTransportTest, ResponseToAnotherCommandPrintsBothCommands) {
    reply = [](const Bytes& r) {
        Bytes out = answerTo(r, 0, Bytes(14, 0));
        // Byte 1 is the command, so the answer names 0x41 while the request sent 0x40.
        out[1] = 0x41;
        return out;
    };
    BmcResponse response;
    EXPECT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), BmcResult::CommandMismatch);
    EXPECT_EQ(console, "s CMD:40 != r CMD:41 \n");
}

TEST_F(KcsTransportTest, SendMessageResponseCostsSeventyRefreshCycles) {
    auto elapsedFor = [&](std::uint8_t command) {
        BmcResponse response;
        const std::uint64_t start = clock.now();
        EXPECT_EQ(transport.bmcExchange(makeRequest(0x06, command), response), BmcResult::Ok);
        return clock.now() - start;
    };
    // The 0x35 exchange is the baseline, so the difference is the extra pause alone: 70 × 66 × 15
    // us = 69,300 us, with slack either way.
    const std::uint64_t plain = elapsedFor(0x35);
    const std::uint64_t bridged = elapsedFor(0x34);
    // 70 cycles of 66 toggles of a 15 us refresh bit: 69.3 ms.
    EXPECT_GE(bridged - plain, 66000u);
    EXPECT_LE(bridged - plain, 74000u);
}

TEST_F(KcsTransportTest, WithoutTimeKeepingTimerBitsThePauseIsMeasuredOnTheClock) {
    // With timerBitsKeep false the pause is timed on the clock, so port 61h is never read.
    clock.timerBitsKeep = false;
    BmcResponse response;
    const std::uint64_t start = clock.now();
    EXPECT_EQ(transport.bmcExchange(makeRequest(0x06, 0x34), response), BmcResult::Ok);
    // 70 cycles of 66 toggles of 15.085 us, on the clock alone.
    EXPECT_GE(clock.now() - start, 69'692u);
    EXPECT_LE(clock.now() - start, 71'000u);
    EXPECT_EQ(ports.refreshReads, 0);
}

// A slow BMC is waited for with a few quick status reads, then reads
// spaced by pauses growing to 1 ms: the exchange succeeds within a pause of
// the BMC becoming ready, with about one read per millisecond; one that
// stays busy fails after the 10 s wait, as long as ever.
TEST_F(KcsTransportTest, ASlowBmcIsWaitedForWithFewStatusReads) {
    struct Case {
        const char* name;
        std::uint64_t busyMicros; // IBF shows set until then
        BmcResult result;
    };
    const Case cases[] = {
        {"prompt", 0, BmcResult::Ok},
        {"busy 20 ms", 20'000, BmcResult::Ok},
        {"busy 300 ms", 300'000, BmcResult::Ok},
        {"busy for good", 60'000'000, BmcResult::KcsBusy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own clock starting at zero, since busyWhile compares absolute virtual
        // time with busyMicros.
        test::FakeClock caseClock;
        test::FakePorts casePorts{caseClock};
        test::FakeKcs device{[](const Bytes& r) { return answerTo(r, 0, {1, 2}); }};
        device.attachTo(casePorts);
        device.busyWhile = [&] { return caseClock.now() < c.busyMicros; };
        BmcTransport t{casePorts, caseClock, nullptr};
        t.state().interfaceState = kInterfaceKcs;
        BmcResponse response;
        EXPECT_EQ(t.bmcExchange(makeRequest(0x0A, 0x40), response), c.result);
        const std::uint64_t wait =
            c.result == BmcResult::Ok ? c.busyMicros : KcsInterface::kWaitMillis * 1000;
        EXPECT_GE(caseClock.now(), wait);
        // The exchange must finish within one 1 ms pause plus 200 us of ticks after the BMC is
        // ready. For busy 300 ms that allows at most 400 status reads.
        EXPECT_LE(caseClock.now(), wait + 1000 + 200);
        EXPECT_LE(device.statusReads, static_cast<int>(100 + wait / 1000));
    }
}

TEST_F(KcsTransportTest, FaultsGiveTheirCodes) {
    struct Case {
        const char* name;
        std::function<void(test::FakeKcs&)> fault;
        BmcResult result;
        std::uint64_t atLeastMicros; // the waits that had to run out
        int aborts;
    };
    const Case cases[] = {
        {"IBF set before the write", [](auto& k) { k.ibfStuck = true; }, BmcResult::KcsBusy,
         10'000'000, 0},
        {"IBF stuck after WRITE_START", [](auto& k) { k.stickIbfAfter = 0x61; },
         BmcResult::KcsTimeout, 10'000'000, 0},
        {"IBF stuck after WRITE_END", [](auto& k) { k.stickIbfAfter = 0x62; },
         BmcResult::KcsTimeout, 10'000'000, 0},
        {"not in write state", [](auto& k) { k.writeStartGoesIdle = true; }, BmcResult::KcsBadState,
         0, 0},
        // The interface waits in the read state: the error exit leaves it idle.
        {"no byte offered", [](auto& k) { k.withholdAnswer = true; }, BmcResult::KcsTimeout,
         10'000'000, 1},
        {"error state, abort ignored",
         [](auto& k) {
             // The fake enters the error state after the first response byte and stays there. The
             // test expects five aborts, then KcsBadState with no wait.
             k.errorAfterBytes = 1;
             k.abortIgnored = true;
         },
         BmcResult::KcsBadState, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeClock caseClock;
        test::FakePorts casePorts{caseClock};
        test::FakeKcs device{[](const Bytes& r) { return answerTo(r, 0, {1, 2}); }};
        device.attachTo(casePorts);
        c.fault(device);
        BmcTransport t{casePorts, caseClock, nullptr};
        t.state().interfaceState = kInterfaceKcs;
        BmcResponse response;
        EXPECT_EQ(t.bmcExchange(makeRequest(0x0A, 0x40), response), c.result);
        EXPECT_GE(caseClock.now(), c.atLeastMicros);
        // Each fault must end less than a second past its expected waits.
        EXPECT_LT(caseClock.now(), c.atLeastMicros + 1'000'000);
        EXPECT_EQ(device.aborts, c.aborts);
    }
}

// An error state in the middle of a response: the interface is brought back
// to idle with GET_STATUS/ABORT; the aborted response is lost (the final
// dummy byte never comes) and the next exchange works again.
TEST_F(KcsTransportTest, RecoversFromTheErrorState) {
    reply = [](const Bytes& r) { return answerTo(r, 0, {9, 8, 7}); };
    // The fake enters the error state after two of the six response bytes. The flag resets, so
    // only this exchange fails.
    kcs.errorAfterBytes = 2;
    BmcResponse response;
    EXPECT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), BmcResult::KcsTimeout);
    EXPECT_EQ(kcs.aborts, 1);
    EXPECT_EQ(kcs.state(), test::FakeKcs::kIdle);
    // 0x60 is the GET_STATUS/ABORT that brought the fake back to idle.
    EXPECT_EQ(kcs.controlCodes, (Bytes{0x61, 0x62, 0x60}));

    ASSERT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), BmcResult::Ok);
    ASSERT_EQ(response.dataLength, 3u);
    EXPECT_EQ(response.data[0], 9);
    EXPECT_EQ(response.data[2], 7);
}

TEST_F(KcsTransportTest, OnlyOpenInterfaceStatesExchange) {
    struct Case {
        std::uint8_t state;
        BmcResult result;
    };
    const Case cases[] = {{0, BmcResult::NoInterface},
                          {1, BmcResult::Ok},
                          {5, BmcResult::NoInterface},
                          {0xFF, BmcResult::NoInterface}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.state});
        transport.state().interfaceState = c.state;
        BmcResponse response;
        EXPECT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), c.result);
    }
    // Only state 1 reached the fake; the refused states write nothing to the interface.
    EXPECT_EQ(kcs.requests.size(), 1u);
}

} // namespace
} // namespace vantrel
