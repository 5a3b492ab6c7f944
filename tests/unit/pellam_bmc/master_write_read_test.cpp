/*
 * Drives ipmi::masterWriteRead through a BmcRig, whose scripted BMC (or the SMBus fake after
 * useMbmc) records each request and answers through a Responder. Each test checks the request
 * delivered, the status returned, what lands in the buffer and the completion code. Arguments run
 * slave, bus, read count, buffer, write count, code: the first write-count bytes of the buffer are
 * sent, and the bytes read overwrite its front.
 */
#include "fake_machine.h"
#include "ipmi/master_write_read.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::BmcRig;
using test::Bytes;

// Each test gets a fresh rig; proto is built on rig.run, so it uses the rig's ports, BIOS fake and
// recording clock.
class MasterWriteReadTest : public ::testing::Test {
  protected:
    BmcRig rig;
    CProto proto{rig.run};
};

TEST_F(MasterWriteReadTest, SendsBusSlaveCountAndWriteBytesAndReturnsTheBytesRead) {
    rig.bmc.respond = test::answerWith({0xAA, 0xBB, 0xCC});
    Bytes data = {0x10, 0x00, 0x00, 0x00};
    std::uint8_t cc = 0xFF;
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 3, data, 1, cc), 0);
    // NetFn 18h, command 52h, bus 03h, slave A0h, read count 3, then the single write byte 10h.
    EXPECT_EQ(rig.bmc.requests, std::vector<Bytes>{Bytes({0x18, 0x52, 0x03, 0xA0, 0x03, 0x10})});
    // The three data bytes after the response header overwrite the front; the fourth byte keeps
    // its 00h.
    EXPECT_EQ(data, Bytes({0xAA, 0xBB, 0xCC, 0x00}));
    EXPECT_EQ(cc, 0x00);
}

TEST_F(MasterWriteReadTest, TheCompletionCodeComesBackWithoutAReport) {
    // Even with reporting enabled, code 83h reaches cc with status 0 and nothing printed; with a
    // read count of 0 the buffer is untouched.
    proto.state().ccReporting.set(CompletionCodeReporting::State::Enabled);
    rig.bmc.respond = [](const Bytes&) { return Bytes{0x1C, 0x52, 0x83}; };
    Bytes data = {0x55};
    std::uint8_t cc = 0;
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 0, data, 1, cc), 0);
    EXPECT_EQ(cc, 0x83);
    EXPECT_EQ(data, Bytes({0x55}));
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(MasterWriteReadTest, MoreThanSixteenBytesToReadSendsNothing) {
    Bytes data(20);
    std::uint8_t cc = 0;
    // A read count of 17 is refused with status 1 before any exchange; 16 is accepted.
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 17, data, 0, cc), 1);
    EXPECT_TRUE(rig.bmc.requests.empty());
    rig.bmc.respond = test::answerWith(Bytes(16, 0x5A));
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 16, data, 0, cc), 0);
    EXPECT_EQ(rig.bmc.requests.size(), 1U);
}

// Bytes that never arrived are not data: an answer without error but shorter
// than the read count fails the read and leaves the buffer as it was.
TEST_F(MasterWriteReadTest, AnAnswerShorterThanTheReadCountFails) {
    struct Case {
        std::size_t answered;
        ExchangeStatus status;
    };
    // Four data bytes satisfy a read count of 4; three or none give 0x204.
    for (const Case c : {Case{4, 0}, Case{3, 0x204}, Case{0, 0x204}}) {
        SCOPED_TRACE(c.answered);
        // Resets the BMC and its request list so each case starts alone.
        rig.restart();
        rig.bmc.respond = test::answerWith(Bytes(c.answered, 0xFF));
        Bytes data = {0x10, 0x00, 0x00, 0x00};
        std::uint8_t cc = 0;
        EXPECT_EQ(ipmi::masterWriteRead(proto, 0x00, 0x12, 4, data, 2, cc), c.status);
        EXPECT_EQ(data, c.status == 0 ? Bytes(4, 0xFF) : Bytes({0x10, 0x00, 0x00, 0x00}));
    }
}

TEST_F(MasterWriteReadTest, ATransportFailureReturnsTheRawStatus) {
    rig.restart({test::kcsFault(sim::FaultKind::ErrorOnRead)});
    Bytes data = {0x77};
    std::uint8_t cc = 0;
    // ErrorOnRead lets one response byte through before the error state, and the exchange's 0x201
    // is passed on unchanged.
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 1, data, 1, cc), 0x201);
    EXPECT_EQ(data, Bytes({0x77})); // the one byte that came back is not data
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(MasterWriteReadTest, TheSensorAtBusOneSlaveD0CostsAQuarterSecondMore) {
    rig.bmc.respond = test::answerWith({0x19});
    // In nanoseconds: the simulated clock's reads cost a tenth of a microsecond.
    const auto cost = [&](std::uint8_t bus, std::uint8_t slave) {
        Bytes data = {0xAA};
        std::uint8_t cc = 0;
        const std::uint64_t start = rig.simClock.nanos();
        EXPECT_EQ(ipmi::masterWriteRead(proto, slave, bus, 1, data, 1, cc), 0);
        return rig.simClock.nanos() - start;
    };
    // Baseline: bus 01h, slave A0h.
    const std::uint64_t plain = cost(0x01, 0xA0);
    struct Case {
        std::uint8_t bus;
        std::uint8_t slave;
        std::uint64_t extraMicros;
    };
    // Only bus 01h with slave D0h adds 251 ms; the same slave on bus 03h, slave D2h, or bus 00h
    // cost exactly the baseline.
    for (const Case c : {Case{0x01, 0xD0, 251'000}, Case{0x03, 0xD0, 0}, Case{0x01, 0xD2, 0},
                         Case{0x00, 0xA0, 0}}) {
        SCOPED_TRACE(testing::Message() << int{c.bus} << "/" << int{c.slave});
        EXPECT_EQ(cost(c.bus, c.slave), plain + c.extraMicros * 1000);
    }
}

TEST_F(MasterWriteReadTest, TraceAddsItsOwnLinesAroundTheExchange) {
    rig.run.bmc.trace = true;
    rig.bmc.respond = test::answerWith({0x3C, 0x0F});
    Bytes data = {0x00, 0x00};
    std::uint8_t cc = 0;
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 2, data, 1, cc), 0);
    // masterWriteRead's own lines have two spaces after the label and no trailing space, and wrap
    // the exchange's Snd/Rec lines.
    EXPECT_EQ(rig.out.text(), "\nSnd:  18 52 03 A0 02 00"
                              "\nSnd: 18 52 03 A0 02 00 \nRec: 1C 52 00 3C 0F "
                              "\nRec:  1C 52 00 3C 0F");
}

TEST_F(MasterWriteReadTest, WithTheMbmcTheRequestGoesOverTheSmbus) {
    // Detaches the KCS interface and points the transport at the SMBus fake at 0400h, slave 84h.
    rig.useMbmc(proto.state());
    rig.smbus.respond = [](const Bytes&) { return Bytes{0x1C, 0x52, 0x81, 0x05}; };
    Bytes data = {0x3A, 0x00};
    std::uint8_t cc = 0xFF;
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0x00, 0x12, 1, data, 2, cc), 0);
    // The block write carries the same layout: bus 12h, slave 00h, read count 1, then two write
    // bytes.
    EXPECT_EQ(rig.smbus.requests,
              std::vector<Bytes>{Bytes({0x18, 0x52, 0x12, 0x00, 0x01, 0x3A, 0x00})});
    EXPECT_EQ(data, Bytes({0x05, 0x00}));
    EXPECT_EQ(cc, 0x81);

    // Every block write now fails; the call returns 133 and clears cc.
    rig.smbus.failWrites = 100;
    cc = 0xFF;
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0x00, 0x12, 1, data, 2, cc), 133);
    EXPECT_EQ(cc, 0x00); // nothing stale from the previous answer
    EXPECT_EQ(rig.out.text(), "");
}

} // namespace
} // namespace pellam
