/*
 * Checks how BmcTransport exchanges a request and answer over SMBus, using a fake controller
 * attached to fake I/O ports and a fake clock. The fixture sends every message the fake receives
 * to a `reply` function that each test can replace. The tests check the bytes written, how the
 * answer is parsed into BmcResponse, the cap on the read length, the retries, the wait on a status
 * that never changes, which interface states reach the bus, and the refusal of an answer to
 * another command.
 */
#include "bmc/bmc_transport.h"
#include "bmc/smbus_interface.h"
#include "fake_machine.h"
#include "fake_smbus.h"
#include "messages.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The fake controller and the transport's state both get this base, so the transport's port
// accesses land in the fake.
constexpr std::uint16_t kBase = 0x0400;

using test::answerTo;
using test::makeRequest;

class SmbusTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake must be attached before any exchange, or the transport's port I/O would reach
        // nothing.
        smbus.attachTo(ports);
        transport.state().interfaceState = kInterfaceSmbus;
        transport.state().smbusBase = kBase;
    }

    test::FakeClock clock;
    test::FakePorts ports{clock};
    // Default answer: completion code 0 and no data.
    std::function<Bytes(const Bytes&)> reply = [](const Bytes& r) { return answerTo(r, 0, {}); };
    // The lambda calls `reply` at the time of each exchange, so a test that assigns a new `reply`
    // after construction still changes the answer.
    test::FakeSmbus smbus{kBase, [this](const Bytes& r) { return reply(r); }};
    std::string console;
    // Members are built in declaration order, so clock and ports exist before the fake and the
    // transport that take them by reference.
    BmcTransport transport{ports, clock, [this](std::string_view s) { console += s; }};
};

// The first written byte packs netFn and LUN: 0x0A << 2 = 0x28, and LUN 5 & 3 = 1, giving 0x29.
// The answer comes back with netFn 0x0B and the preset responder address is overwritten.
TEST_F(SmbusTransportTest, BlockWriteAndReadCarryTheMessage) {
    reply = [](const Bytes& r) { return answerTo(r, 0x00, {0x51, 0x10, 0x00, 0xAA}); };
    BmcRequest request = makeRequest(0x0A, 0x40, {0x11, 0x22, 0x33});
    request.lun = 5; // only two bits of it reach the wire
    BmcResponse response;
    response.responderAddress = 0x77;

    ASSERT_EQ(transport.bmcExchange(request, response), BmcResult::Ok);

    ASSERT_EQ(smbus.messages.size(), 1u);
    EXPECT_EQ(smbus.messages[0], (Bytes{0x29, 0x40, 0x11, 0x22, 0x33}));
    EXPECT_EQ(response.responderAddress, kBmcSlaveAddress);
    EXPECT_EQ(response.netFn, 0x0B);
    EXPECT_EQ(response.lun, 1);
    EXPECT_EQ(response.command, 0x40);
    EXPECT_EQ(response.completionCode, 0x00);
    ASSERT_EQ(response.dataLength, 4u);
    EXPECT_EQ(Bytes(response.data.begin(), response.data.begin() + 4),
              (Bytes{0x51, 0x10, 0x00, 0xAA}));
    // The answer is 3 header bytes plus 4 data bytes, 7 bytes in all, so the last-byte mark falls
    // at index 6.
    EXPECT_EQ(smbus.lastByteMarkedAt, 6u); // before the seventh and last byte
}

// The count register claims 40 bytes, but only 35 are read: 3 header bytes and 32 data bytes, with
// the mark before byte 35 at index 34.
TEST_F(SmbusTransportTest, ByteCountAboveThirtyFiveIsCut) {
    Bytes data(37, 0);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(0x80 + i);
    reply = [&](const Bytes& r) { return answerTo(r, 0, data); };
    smbus.countRegister = 40;
    BmcResponse response;
    ASSERT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x43), response), BmcResult::Ok);
    ASSERT_EQ(response.dataLength, 32u);
    EXPECT_EQ(Bytes(response.data.begin(), response.data.begin() + 32),
              Bytes(data.begin(), data.begin() + 32));
    EXPECT_EQ(smbus.lastByteMarkedAt, 34u);
}

// An answer of 3 bytes leaves 0 data bytes and one of 4 leaves 1, and the completion code is still
// taken.
TEST_F(SmbusTransportTest, ShortAnswersCarryNoData) {
    for (std::size_t length : {3u, 4u}) {
        SCOPED_TRACE(length);
        reply = [&](const Bytes& r) {
            Bytes full = answerTo(r, 0xCB, {0x42});
            full.resize(length);
            return full;
        };
        BmcResponse response;
        ASSERT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x42), response), BmcResult::Ok);
        EXPECT_EQ(response.completionCode, 0xCB);
        EXPECT_EQ(response.dataLength, length - 3);
    }
}

// Write counts include the failed attempts. A failed read is retried without a new write, so nine
// bad reads give 1 write and 10 reads.
TEST_F(SmbusTransportTest, FailedTransfersAreRetriedTenTimes) {
    struct Case {
        const char* name;
        int failingWrites;
        int failingReads;
        std::uint8_t failStatus;
        BmcResult result;
        int writes;
        int reads;
    };
    const Case cases[] = {
        {"nine bad writes", 9, 0, 0x04, BmcResult::Ok, 10, 1},
        {"ten bad writes", 10, 0, 0x04, BmcResult::SmbusFailed, 10, 0},
        {"bus errors", 10, 0, 0x08, BmcResult::SmbusFailed, 10, 0},
        {"failed status", 10, 0, 0x10, BmcResult::SmbusFailed, 10, 0},
        {"nine bad reads", 0, 9, 0x04, BmcResult::Ok, 1, 10},
        {"ten bad reads", 0, 10, 0x04, BmcResult::SmbusFailed, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own clock, ports, device and transport so that the transaction
        // counters start at zero.
        test::FakeClock caseClock;
        test::FakePorts casePorts{caseClock};
        test::FakeSmbus device{kBase, [](const Bytes& r) { return answerTo(r, 0, {7}); }};
        device.attachTo(casePorts);
        device.failingWrites = c.failingWrites;
        device.failingReads = c.failingReads;
        device.failStatus = c.failStatus;
        BmcTransport t{casePorts, caseClock, nullptr};
        t.state().interfaceState = kInterfaceSmbus;
        t.state().smbusBase = kBase;
        BmcResponse response;
        EXPECT_EQ(t.bmcExchange(makeRequest(0x0A, 0x40), response), c.result);
        EXPECT_EQ(device.writeTransactions, c.writes);
        EXPECT_EQ(device.readTransactions, c.reads);
    }
}

// With the status stuck, every one of the 10 write attempts waits out the bound and nothing is
// read.
TEST_F(SmbusTransportTest, SilentControllerEndsEachAttemptAfterTheBound) {
    smbus.statusStuck = true;
    BmcResponse response;
    EXPECT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), BmcResult::SmbusFailed);
    EXPECT_EQ(smbus.writeTransactions, 10);
    EXPECT_EQ(smbus.readTransactions, 0);
    // Multiplying milliseconds by 1000 compares the bound in the clock's own unit.
    const std::uint64_t bound = SmbusInterface::kStatusWaitMillis * 1000;
    EXPECT_GE(clock.now(), 10 * bound);
    // Each attempt may overrun its bound by less than 20,000 clock units.
    EXPECT_LT(clock.now(), 10 * (bound + 20'000)); // at most one poll beyond each bound
}

// States 2, 3 and 4 each complete an exchange through the fixture's fake, which records 3
// messages.
TEST_F(SmbusTransportTest, InterfaceStatesThreeAndFourUseTheSmbus) {
    for (std::uint8_t state : {2, 3, 4}) {
        SCOPED_TRACE(int{state});
        transport.state().interfaceState = state;
        BmcResponse response;
        EXPECT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x40), response), BmcResult::Ok);
    }
    EXPECT_EQ(smbus.messages.size(), 3u);
}

TEST_F(SmbusTransportTest, ResponseToAnotherCommandIsRefused) {
    // Byte 1 of the answer is the command, set here to 0x44 against the requested 0x43.
    reply = [](const Bytes& r) {
        Bytes out = answerTo(r, 0, {});
        out[1] = 0x44;
        return out;
    };
    BmcResponse response;
    EXPECT_EQ(transport.bmcExchange(makeRequest(0x0A, 0x43), response), BmcResult::CommandMismatch);
    EXPECT_EQ(console, "s CMD:43 != r CMD:44 \n");
}

} // namespace
} // namespace vantrel
