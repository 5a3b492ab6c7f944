/*
 * Reads FRU bytes from a satellite controller on the simulated server's IPMB through
 * ipmi::sendBridgedRequest, and checks the reply against the simulated FRU device's own bytes.
 * readSatelliteFru builds a Read FRU Data request, and expectFruBytes compares the reply with the
 * device data at the same offset. Every test runs detectBmc before its first bridged request. The
 * tests cover both messaging forms, sequence numbers that wrap, a satellite's error completion
 * code, a failed Send Message at the BMC, and an answer left queued by a lost Get Message.
 */
#include "ipmi/bridged_request.h"
#include "ipmi/detect_bmc.h"
#include "sim_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::SimRig;

// Network function 0Ah sits in the top six bits and LUN 0 in the low two, giving 28h.
constexpr std::uint8_t kStorageRequest = 0x0A << 2;
constexpr std::uint8_t kReadFruData = 0x11;

// Read FRU Data of device 0 at `offset` (LS byte first), `count` bytes.
ipmi::BridgedAnswer readSatelliteFru(CProto& proto, std::uint8_t address, std::uint16_t offset,
                                     std::uint8_t count) {
    // Device ID, offset low byte, offset high byte, count; offset 0x0011 with count 16 gives {00h,
    // 11h, 00h, 10h}.
    const Bytes data = {0x00, static_cast<std::uint8_t>(offset & 0xFF),
                        static_cast<std::uint8_t>(offset >> 8), count};
    return ipmi::sendBridgedRequest(proto, address, {kStorageRequest, kReadFruData, data});
}

void expectFruBytes(const ipmi::BridgedAnswer& answer, const sim::FruDevice& fru,
                    std::uint16_t offset, std::uint8_t count) {
    EXPECT_EQ(answer.completionCode, 0x00);
    const auto& got = answer.data;
    // The first data byte is the count the device returned, and the FRU bytes follow it; offset
    // 0x0011 with count 16 compares data[1..16] with fru bytes 11h to 20h.
    EXPECT_EQ(got[0], count); // count returned
    EXPECT_TRUE(std::equal(got.begin() + 1, got.begin() + 1 + count, fru.data.begin() + offset));
}

TEST(BridgedOnSimTest, TheBackplaneFruIsReadInBothMessagingForms) {
    for (const bool ipmi10 : {true, false}) {
        SCOPED_TRACE(ipmi10 ? "Send/Get Message 34h/33h" : "50h/37h");
        SimRig rig("server");
        ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
        // This is set after detection, because detectBmc sets the flag itself; false forces the
        // 50h/37h form.
        rig.run().bmc.ipmi10Messaging = ipmi10;
        const sim::Satellite& backplane = rig.state.ipmb.at(0);
        const sim::FruDevice& fru = backplane.fru.at(0);
        for (const std::uint16_t offset : {0x0000, 0x0008, 0x0011}) {
            SCOPED_TRACE(offset);
            const auto answer = readSatelliteFru(rig.proto(), backplane.address, offset, 16);
            EXPECT_EQ(answer.result, ErrorCode::kSuccess);
            expectFruBytes(answer, fru, offset, 16);
        }
        // Neither form prints anything on success.
        EXPECT_EQ(rig.out.text(), "");
    }
}

TEST(BridgedOnSimTest, SequenceNumbersWrapWithoutLosingAnswers) {
    SimRig rig("server");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    const sim::Satellite& backplane = rig.state.ipmb.at(0);
    // Past 63 the numbers start again at 2; both sides must agree throughout.
    ipmi::BridgedAnswer answer;
    for (int i = 1; i <= 70; ++i) {
        SCOPED_TRACE(i);
        answer = readSatelliteFru(rig.proto(), backplane.address, 0, 4);
        ASSERT_EQ(answer.result, ErrorCode::kSuccess);
        // The counter follows i up to 63, then restarts: i = 64 expects 2 and i = 70 expects 8.
        EXPECT_EQ(rig.proto().state().bridgeSequence, i <= 63 ? i : i - 62);
    }
    expectFruBytes(answer, backplane.fru.at(0), 0, 4);
}

TEST(BridgedOnSimTest, ASatelliteErrorCodeIsAReceiveFailure) {
    SimRig rig("server");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    const sim::Satellite& backplane = rig.state.ipmb.at(0);
    // Past the end of the 256-byte device.
    const auto answer = readSatelliteFru(rig.proto(), backplane.address, 0x0200, 8);
    // The BMC forwarded the request, but the satellite's nonzero completion code fails the receive
    // side, not the send.
    EXPECT_EQ(answer.result, ErrorCode::kMessageReceiveFailed);
    EXPECT_NE(answer.completionCode, 0x00);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(BridgedOnSimTest, AFailedSendMessageIsASendFailure) {
    // Send Message (App 06h, command 34h) fails at the BMC with C3h, so the satellite is never
    // reached and any address will do.
    sim::FaultRule rule = test::fault(sim::FaultKind::CompletionCode, 0x06, 0x34);
    rule.cc = 0xC3;
    SimRig rig("server", {rule});
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(readSatelliteFru(rig.proto(), 0xC0, 0, 8).result, ErrorCode::kMessageSendFailed);
    EXPECT_EQ(rig.out.text(), "");
}

// A Get Message lost on the way (never reaching the controller) leaves its
// answer queued: the next request meets it first, drops it by its sequence
// number and takes its own, and so does every request after it.
TEST(BridgedOnSimTest, AnAnswerLeftQueuedByALostGetMessageIsDropped) {
    sim::FaultRule lost = test::fault(sim::FaultKind::NoAnswer, 0x06, 0x33, {}, 1);
    SimRig rig("server");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    // The fault is armed only after detection, so only the bridged reads meet it.
    rig.arm({lost});
    const sim::Satellite& backplane = rig.state.ipmb.at(0);
    EXPECT_NE(readSatelliteFru(rig.proto(), backplane.address, 0x0000, 8).result,
              ErrorCode::kSuccess);
    // take() drops the text the failed read may have printed, so the final check covers only the
    // later reads.
    rig.out.take();
    for (const std::uint16_t offset : {0x0010, 0x0020, 0x0030}) {
        SCOPED_TRACE(offset);
        const auto answer = readSatelliteFru(rig.proto(), backplane.address, offset, 8);
        EXPECT_EQ(answer.result, ErrorCode::kSuccess);
        expectFruBytes(answer, backplane.fru.at(0), offset, 8);
    }
    EXPECT_EQ(rig.out.text(), "");
}

} // namespace
} // namespace pellam
