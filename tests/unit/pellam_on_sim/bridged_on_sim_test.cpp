#include "ipmi/detect_bmc.h"
#include "sim_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::SimRig;

constexpr std::uint8_t kStorageRequest = 0x0A << 2;
constexpr std::uint8_t kReadFruData = 0x11;

// Read FRU Data of device 0 at `offset` (LS byte first), `count` bytes.
ErrorCode readSatelliteFru(RunContext& run, std::uint8_t address, std::uint16_t offset,
                           std::uint8_t count) {
    CProto proto(run);
    const Bytes data = {0x00, static_cast<std::uint8_t>(offset & 0xFF),
                        static_cast<std::uint8_t>(offset >> 8), count};
    return proto.sendBridgedRequest(address, kStorageRequest, kReadFruData, data);
}

void expectFruBytes(const RunContext& run, const sim::FruDevice& fru, std::uint16_t offset,
                    std::uint8_t count) {
    EXPECT_EQ(run.transport.bridgedCompletionCode, 0x00);
    const auto& got = run.transport.bridgedResponse;
    EXPECT_EQ(got[0], count); // count returned
    EXPECT_TRUE(std::equal(got.begin() + 1, got.begin() + 1 + count, fru.data.begin() + offset));
}

TEST(BridgedOnSimTest, TheBackplaneFruIsReadInBothMessagingForms) {
    for (const bool ipmi10 : {true, false}) {
        SCOPED_TRACE(ipmi10 ? "Send/Get Message 34h/33h" : "50h/37h");
        SimRig rig("server");
        ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
        rig.run().bmc.ipmi10Messaging = ipmi10;
        const sim::Satellite& backplane = rig.state.ipmb.at(0);
        const sim::FruDevice& fru = backplane.fru.at(0);
        for (const std::uint16_t offset : {0x0000, 0x0008, 0x0011}) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(readSatelliteFru(rig.run(), backplane.address, offset, 16),
                      ErrorCode::kSuccess);
            expectFruBytes(rig.run(), fru, offset, 16);
        }
        EXPECT_EQ(rig.out.text(), "");
    }
}

TEST(BridgedOnSimTest, SequenceNumbersWrapWithoutLosingAnswers) {
    SimRig rig("server");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    const sim::Satellite& backplane = rig.state.ipmb.at(0);
    // Past 63 the numbers start again at 2; both sides must agree throughout.
    for (int i = 1; i <= 70; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(readSatelliteFru(rig.run(), backplane.address, 0, 4), ErrorCode::kSuccess);
        EXPECT_EQ(rig.run().transport.bridgeSequence, i <= 63 ? i : i - 62);
    }
    expectFruBytes(rig.run(), backplane.fru.at(0), 0, 4);
}

TEST(BridgedOnSimTest, ASatelliteErrorCodeIsAReceiveFailure) {
    SimRig rig("server");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    const sim::Satellite& backplane = rig.state.ipmb.at(0);
    // Past the end of the 256-byte device.
    EXPECT_EQ(readSatelliteFru(rig.run(), backplane.address, 0x0200, 8),
              ErrorCode::kMessageReceiveFailed);
    EXPECT_NE(rig.run().transport.bridgedCompletionCode, 0x00);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(BridgedOnSimTest, AFailedSendMessageIsASendFailure) {
    sim::FaultRule rule = test::fault(sim::FaultKind::CompletionCode, 0x06, 0x34);
    rule.cc = 0xC3;
    SimRig rig("server", {rule});
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(readSatelliteFru(rig.run(), 0xC0, 0, 8), ErrorCode::kMessageSendFailed);
    EXPECT_EQ(rig.out.text(), "");
}

// A Get Message lost on the way (never reaching the controller) leaves its
// answer queued: the next request meets it first, drops it by its sequence
// number and takes its own, and so does every request after it.
TEST(BridgedOnSimTest, AnAnswerLeftQueuedByALostGetMessageIsDropped) {
    sim::FaultRule lost = test::fault(sim::FaultKind::NoAnswer, 0x06, 0x33, {}, 1);
    SimRig rig("server");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    rig.arm({lost});
    const sim::Satellite& backplane = rig.state.ipmb.at(0);
    EXPECT_NE(readSatelliteFru(rig.run(), backplane.address, 0x0000, 8), ErrorCode::kSuccess);
    rig.out.take();
    for (const std::uint16_t offset : {0x0010, 0x0020, 0x0030}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(readSatelliteFru(rig.run(), backplane.address, offset, 8), ErrorCode::kSuccess);
        expectFruBytes(rig.run(), backplane.fru.at(0), offset, 8);
    }
    EXPECT_EQ(rig.out.text(), "");
}

} // namespace
} // namespace pellam
