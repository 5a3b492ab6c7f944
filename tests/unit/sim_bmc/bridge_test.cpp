/*
 * Tests the BMC's bridge to IPMB satellites. A Send Message (34h, or the older 50h) carries a
 * whole IPMB request frame, and the satellite added in SetUp answers it. Its response frame then
 * waits in a queue until Get Message (33h, or 37h, which has no channel byte) takes it out.
 * ipmbRequest builds checksummed request frames sent from address 20h, and bridgedFrame rebuilds
 * the full response frame so tests can index it as it would appear on the bus. Other tests cover
 * satellite FRU and private-bus EEPROM access, fault rules aimed at a carried request, refused
 * frames, the queue's order and its bound of eight, and the short presence query.
 */
#include "bmc_fixture.h"

#include <vector>

namespace sim::test {
namespace {

// An IPMB request frame from the BMC (20h) with requester LUN 2.
Bytes ipmbRequest(std::uint8_t responder, std::uint8_t netFnLun, std::uint8_t seq, std::uint8_t cmd,
                  const Bytes& data) {
    // The header is the responder address and the NetFn/LUN byte, followed by their checksum. For
    // example, 28h and 28h sum to 50h, so the checksum is B0h.
    Bytes frame{responder, netFnLun};
    frame.push_back(checksumOf(frame, 0, 2));
    frame.push_back(0x20);
    // The sequence number takes the upper six bits and the requester LUN 2 the lower two, so
    // sequence 1 gives 06h.
    frame.push_back(static_cast<std::uint8_t>(seq << 2 | 2));
    frame.push_back(cmd);
    frame = concat(frame, data);
    // The second checksum covers everything from the requester address to the end of the data, so
    // each checksummed span sums to zero modulo 256.
    frame.push_back(checksumOf(frame, 3, frame.size()));
    return frame;
}

class SimBmcBridgeTest : public BmcFixture {
  protected:
    void SetUp() override {
        Satellite board;
        board.address = 0x28;
        // FRU device 0 holds 40h, 41h and so on, so the byte at offset n reads 40h + n, wrapping
        // after FFh.
        board.fru[0].data = ramp(256, 0x40);
        // An EEPROM on the satellite's private bus 01h at address A0h, whose byte at each offset
        // is 80h + offset.
        board.i2c.push_back({0x01, 0xA0, "AT24C02", ramp(256, 0x80)});
        board.identity.productId = 0xBEEF;
        state.ipmb.push_back(board);
    }
    Bytes sendMessage(std::uint8_t command, const Bytes& frame) {
        // Channel 00h follows the command, then comes the frame.
        return send(concat({0x18, command, 0x00}, frame));
    }
    // The response frame of Get Message 33h with the requester address put
    // back in front and the channel byte taken out; both checksums verified.
    Bytes bridgedFrame() {
        const Bytes reply = send({0x18, 0x33});
        // The minimum is four bytes (NetFn, command, completion code and channel) plus the seven
        // bytes of a response frame that has no data and no requester address.
        EXPECT_GE(reply.size(), 4u + 7u);
        if (reply.size() < 11)
            return {};
        EXPECT_EQ(reply[2], 0x00);
        EXPECT_EQ(reply[3], 0x00) << "channel";
        // With 20h put back in front, index 1 is NetFn/LUN, 3 the responder, 4 sequence/LUN, 5 the
        // command, 6 the completion code, and the data starts at 7.
        Bytes frame{0x20};
        frame.insert(frame.end(), reply.begin() + 4, reply.end());
        // A span that includes its own checksum sums to zero, so checksumOf over it returns 0.
        EXPECT_EQ(checksumOf(frame, 0, 3), 0) << "header checksum";
        EXPECT_EQ(checksumOf(frame, 3, frame.size()), 0) << "data checksum";
        return frame;
    }
};

TEST_F(SimBmcBridgeTest, BridgedFruReadWithIpmi10CommandPair) {
    // Send Message itself answers 00h with no data, and the satellite's response waits in the
    // queue.
    EXPECT_EQ(sendMessage(0x34, ipmbRequest(0x28, 0x28, 1, 0x11, {0x00, 0x00, 0x00, 0x02})),
              (Bytes{0x1C, 0x34, 0x00}));
    EXPECT_TRUE(bmc().messageWaiting());
    // After channel 00h come: 2Eh (Storage response with LUN 2), its checksum B2h, responder 28h,
    // 04h (sequence 1 with LUN 0), command 11h, 00h, count 02h, data 40h 41h and the data checksum
    // 40h.
    EXPECT_EQ(send({0x18, 0x33}), (Bytes{0x1C, 0x33, 0x00, 0x00, 0x2E, 0xB2, 0x28, 0x04, 0x11, 0x00,
                                         0x02, 0x40, 0x41, 0x40}));
    EXPECT_FALSE(bmc().messageWaiting());
}

TEST_F(SimBmcBridgeTest, BridgedFruReadWithOlderCommandPairHasNoChannelByte) {
    EXPECT_EQ(sendMessage(0x50, ipmbRequest(0x28, 0x28, 1, 0x11, {0x00, 0x00, 0x00, 0x02})),
              (Bytes{0x1C, 0x50, 0x00}));
    // This is the same frame as through 33h, but it starts right after the completion code.
    EXPECT_EQ(send({0x18, 0x37}), (Bytes{0x1C, 0x37, 0x00, 0x2E, 0xB2, 0x28, 0x04, 0x11, 0x00, 0x02,
                                         0x40, 0x41, 0x40}));
}

// The loader's byte-wise read behind a controller: one bridged Read FRU Data
// per byte, each with the next sequence number.
TEST_F(SimBmcBridgeTest, WholeDeviceReadByteByByteThroughTheBridge) {
    Bytes image;
    // Each request reads device 0, with the offset's low byte set to the loop offset, the high
    // byte 00h and a count of 1.
    for (std::uint8_t offset = 0; offset < 16; ++offset) {
        const std::uint8_t seq = static_cast<std::uint8_t>(offset + 1);
        ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                              ipmbRequest(0x28, 0x28, seq, 0x11, {0x00, offset, 0x00, 0x01}))),
                  0x00);
        const Bytes frame = bridgedFrame();
        // Ten bytes: three of header, then responder, sequence, command, completion code, count,
        // one data byte and the checksum.
        ASSERT_EQ(frame.size(), 10u);
        EXPECT_EQ(frame[1], 0x2E);     // Storage response, requester LUN 2
        EXPECT_EQ(frame[3], 0x28);     // responder
        EXPECT_EQ(frame[4] >> 2, seq); // sequence number as sent
        EXPECT_EQ(frame[5], 0x11);     // command
        EXPECT_EQ(frame[6], 0x00);     // completion code
        EXPECT_EQ(frame[7], 0x01);     // count returned
        image.push_back(frame[8]);
    }
    EXPECT_EQ(image, ramp(16, 0x40));
}

// The target's LUN travels in the request's NetFn/LUN byte and comes back
// beside the sequence number.
TEST_F(SimBmcBridgeTest, ResponderLunComesBackWithTheSequenceNumber) {
    // 29h is Storage NetFn 0Ah with responder LUN 1.
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                          ipmbRequest(0x28, 0x29, 9, 0x11, {0x00, 0x03, 0x00, 0x01}))),
              0x00);
    const Bytes frame = bridgedFrame();
    ASSERT_EQ(frame.size(), 10u);
    // Sequence 9 shifted left by 2, with LUN 1, gives 25h.
    EXPECT_EQ(frame[4], 9 << 2 | 1);
    // Offset 3 of the 40h ramp.
    EXPECT_EQ(frame[8], 0x43);
}

TEST_F(SimBmcBridgeTest, BridgedWriteFruDataChangesTheSatellite) {
    // Write FRU Data to device 0 at offset 0010h, with one data byte 99h.
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                          ipmbRequest(0x28, 0x28, 5, 0x12, {0x00, 0x10, 0x00, 0x99}))),
              0x00);
    const Bytes frame = bridgedFrame();
    // With no read data the frame is nine bytes long, and frame[7] is the count written.
    ASSERT_EQ(frame.size(), 9u);
    EXPECT_EQ(frame[7], 0x01);
    EXPECT_EQ(state.ipmb[0].fru[0].data[0x10], 0x99);
    // The write on the satellite marks the machine changed.
    EXPECT_TRUE(bmc().changed());
}

TEST_F(SimBmcBridgeTest, BridgedMasterWriteReadReachesSatelliteEeprom) {
    // 18h is App NetFn with LUN 0. The Master Write-Read uses bus 01h and address A0h, writes
    // offset 07h and reads 2 bytes.
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                          ipmbRequest(0x28, 0x18, 2, 0x52, {0x01, 0xA0, 0x02, 0x07}))),
              0x00);
    const Bytes frame = bridgedFrame();
    ASSERT_EQ(frame.size(), 10u);
    EXPECT_EQ(frame[1], 0x1E); // Application response, LUN 2
    // After completion code 00h come EEPROM bytes 7 and 8 of the 80h ramp.
    EXPECT_EQ(Bytes(frame.begin() + 6, frame.end() - 1), (Bytes{0x00, 0x87, 0x88}));
}

// A bridged fault rule looks at the request inside the Send Message: the
// satellite's address, then NetFn, command and data of the inner request.
// It acts on the Send Message, and the satellite never sees the request.
TEST_F(SimBmcBridgeTest, BridgedFaultRuleMatchesTheCarriedRequest) {
    FaultRule writes;
    writes.kind = FaultKind::CompletionCode;
    writes.cc = 0xC3;
    // bridged names the satellite address; netfn, cmd and dataPrefix are then checked against the
    // carried request, not against the Send Message.
    writes.bridged = 0x28;
    writes.netfn = 0x0A;
    writes.cmd = 0x12;
    writes.dataPrefix = {0x00, 0x10};
    const Bytes writeAt10 = ipmbRequest(0x28, 0x28, 5, 0x12, {0x00, 0x10, 0x00, 0x99});
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    };
    const Case cases[] = {
        {"the write it names", concat({0x18, 0x34, 0x00}, writeAt10), 0xC3},
        {"the same through the older Send Message", concat({0x18, 0x50, 0x00}, writeAt10), 0xC3},
        {"another offset",
         concat({0x18, 0x34, 0x00}, ipmbRequest(0x28, 0x28, 6, 0x12, {0x00, 0x11, 0x00, 0x99})),
         0x00},
        {"a read",
         concat({0x18, 0x34, 0x00}, ipmbRequest(0x28, 0x28, 7, 0x11, {0x00, 0x10, 0x00, 0x01})),
         0x00},
        {"the BMC's own Write FRU Data", {0x28, 0x12, 0x00, 0x10, 0x00, 0x99}, 0x00},
        {"a presence query", {0x18, 0x34, 0x00, 0x28, 0x00}, 0x00},
    };
    // The BMC's own FRU gets data so that its own Write FRU Data case can succeed.
    state.fru[0].data = ramp(256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the 40h ramp and the same rule, so byte 10h reads 50h unless
        // something wrote it.
        state.ipmb[0].fru[0].data = ramp(256, 0x40);
        state.faults = {writes};
        EXPECT_EQ(ccOf(c.request), c.cc);
        if (c.cc != 0x00) {
            // A second send shows the whole reply: the Send Message's own NetFn and command, the
            // rule's C3h and no data. The rule has no times limit, so it acts again.
            EXPECT_EQ(send(c.request), (Bytes{0x1C, c.request[1], c.cc}));
            EXPECT_EQ(state.ipmb[0].fru[0].data[0x10], 0x50) << "the satellite was written";
        }
    }
    // Another satellite address does not match.
    writes.bridged = 0x2A;
    state.faults = {writes};
    EXPECT_EQ(ccOf(concat({0x18, 0x34, 0x00}, writeAt10)), 0x00);
}

TEST_F(SimBmcBridgeTest, OlderByteWriteCommandAtSatellite) {
    // The older byte write 50h over App NetFn, with bus 01h, address A0h, offset 05h and value
    // 3Ch.
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                          ipmbRequest(0x28, 0x18, 3, 0x50, {0x01, 0xA0, 0x05, 0x3C}))),
              0x00);
    const Bytes frame = bridgedFrame();
    // Eight bytes, because the reply carries only a completion code.
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame[6], 0x00);
    EXPECT_EQ(state.ipmb[0].i2c[0].data[5], 0x3C);
}

// The probe's identity check: the product ID lands in bytes 19 and 20 of the
// Get Message reply.
TEST_F(SimBmcBridgeTest, BridgedGetDeviceIdCarriesSatelliteProductId) {
    // The frame is built by hand: header 28h 18h C0h, requester 20h, 06h for sequence 1 with LUN
    // 2, Get Device ID 01h, and checksum D9h.
    EXPECT_EQ(send({0x18, 0x34, 0x00, 0x28, 0x18, 0xC0, 0x20, 0x06, 0x01, 0xD9}),
              (Bytes{0x1C, 0x34, 0x00}));
    const Bytes reply = send({0x18, 0x33});
    // Four bytes come before the frame and six frame bytes run up to the completion code. The Get
    // Device ID data starts at index 10 and the checksum sits at 21, which puts the product ID,
    // low byte first, at 19 and 20.
    ASSERT_EQ(reply.size(), 22u);
    EXPECT_EQ(reply[20] << 8 | reply[19], 0xBEEF);
    EXPECT_EQ(reply[10], 0x01); // the satellite's device ID
}

TEST_F(SimBmcBridgeTest, UnknownSatelliteCommandAnswersC1InTheFrame) {
    // The Send Message succeeds; the satellite's C1h for command 40h travels inside the queued
    // frame.
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00}, ipmbRequest(0x28, 0x28, 4, 0x40, {}))), 0x00);
    const Bytes frame = bridgedFrame();
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame[6], 0xC1);
}

TEST_F(SimBmcBridgeTest, SatelliteReplyStaysWithin32ByteGetMessage) {
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                          ipmbRequest(0x28, 0x28, 6, 0x11, {0x00, 0x00, 0x00, 0x14}))),
              0x00);
    // A count of 14h (20) gives a Get Message reply of 4 + 6 + count byte + 20 + checksum = 32
    // bytes. A count of 15h would give 33, so the satellite answers CAh instead.
    EXPECT_EQ(send({0x18, 0x33}).size(), 32u);
    ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00},
                          ipmbRequest(0x28, 0x28, 7, 0x11, {0x00, 0x00, 0x00, 0x15}))),
              0x00);
    const Bytes frame = bridgedFrame();
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame[6], 0xCA);
}

TEST_F(SimBmcBridgeTest, RefusedFramesQueueNothing) {
    Bytes badHeader = ipmbRequest(0x28, 0x28, 1, 0x11, {0x00, 0x00, 0x00, 0x01});
    // Raising the header checksum by one, and below it the data checksum, makes each check fail.
    ++badHeader[2];
    Bytes badData = ipmbRequest(0x28, 0x28, 1, 0x11, {0x00, 0x00, 0x00, 0x01});
    ++badData.back();
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {"header checksum", concat({0x18, 0x34, 0x00}, badHeader), 0xCC},
        {"data checksum", concat({0x18, 0x50, 0x00}, badData), 0xCC},
        {"no such address",
         concat({0x18, 0x34, 0x00}, ipmbRequest(0x30, 0x28, 1, 0x11, {0x00, 0x00, 0x00, 0x01})),
         0x83},
        {"channel 1",
         concat({0x18, 0x34, 0x01}, ipmbRequest(0x28, 0x28, 1, 0x11, {0x00, 0x00, 0x00, 0x01})),
         0xCC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every refusal comes back as the Send Message's own completion code, and nothing is
        // queued.
        EXPECT_EQ(send(c.request), (Bytes{0x1C, c.request[1], c.cc}));
        EXPECT_FALSE(bmc().messageWaiting());
    }
}

TEST_F(SimBmcBridgeTest, GetMessageWithEmptyQueueAnswers80) {
    EXPECT_EQ(send({0x18, 0x33}), (Bytes{0x1C, 0x33, 0x80}));
    EXPECT_EQ(send({0x18, 0x37}), (Bytes{0x1C, 0x37, 0x80}));
}

TEST_F(SimBmcBridgeTest, MessagesComeOutInOrderAndTheQueueKeepsTheNewestEight) {
    // Nine Get Device ID requests with sequence numbers 1 to 9 overfill a queue of eight.
    for (std::uint8_t seq = 1; seq <= 9; ++seq)
        ASSERT_EQ(ccOf(concat({0x18, 0x34, 0x00}, ipmbRequest(0x28, 0x18, seq, 0x01, {}))), 0);
    // Get Message Flags now shows 01h, meaning a message is waiting.
    EXPECT_EQ(dataOf({0x18, 0x31}), (Bytes{0x01}));
    // Sequence 1 was dropped, and the eight left come out oldest first, from 2 to 9.
    for (std::uint8_t seq = 2; seq <= 9; ++seq) {
        SCOPED_TRACE(seq);
        const Bytes frame = bridgedFrame();
        ASSERT_GE(frame.size(), 5u);
        EXPECT_EQ(frame[4] >> 2, seq);
    }
    EXPECT_FALSE(bmc().messageWaiting());
}

// A Send Message holding only an address and a bus asks whether a device
// answers there: the satellite's device ID, 01h for a part on a private bus.
TEST_F(SimBmcBridgeTest, ShortSendMessageAsksWhetherADeviceAnswers) {
    // A part on the BMC's own bus 03h, for the private-bus cases.
    state.i2c.push_back({0x03, 0xA0, "AT24C02", ramp(16, 0)});
    state.ipmb.at(0).identity.deviceId = 0x42;
    struct Case {
        const char* name;
        Bytes request;
        Bytes reply;
    };
    // For 34h the bytes after the command are channel, address and bus; for 50h they are bus, then
    // address. A part answers 01h and a missing target 83h. A nonzero channel in this short form
    // gets C7h, not the CCh that a full frame on channel 1 gets.
    const std::vector<Case> cases = {
        {"satellite, 34h", {0x18, 0x34, 0x00, 0x28, 0x00}, {0x1C, 0x34, 0x00, 0x42}},
        {"satellite, 50h", {0x18, 0x50, 0x00, 0x28}, {0x1C, 0x50, 0x00, 0x42}},
        {"part on bus 03h", {0x18, 0x34, 0x00, 0xA0, 0x03}, {0x1C, 0x34, 0x00, 0x01}},
        {"part, 50h", {0x18, 0x50, 0x03, 0xA0}, {0x1C, 0x50, 0x00, 0x01}},
        {"nobody at that address", {0x18, 0x34, 0x00, 0x2A, 0x00}, {0x1C, 0x34, 0x83}},
        {"nobody on that bus", {0x18, 0x50, 0x04, 0xA0}, {0x1C, 0x50, 0x83}},
        {"another channel", {0x18, 0x34, 0x01, 0x28, 0x00}, {0x1C, 0x34, 0xC7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.request), c.reply);
    }
    // No presence query queues a response.
    EXPECT_FALSE(bmc().messageWaiting());
}

} // namespace
} // namespace sim::test
