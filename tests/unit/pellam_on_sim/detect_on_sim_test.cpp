#include "ipmi/detect_bmc.h"
#include "sim_rig.h"

namespace pellam {
namespace {

using test::SimRig;

TEST(DetectOnSimTest, EachPresetIsFoundOnItsInterface) {
    struct Case {
        const char* preset;
        InterfaceKind kind;
        BmcKind bmc;
    };
    for (const Case c : {Case{"server", InterfaceKind::Kcs, BmcKind::Bmc},
                         Case{"server2", InterfaceKind::Kcs, BmcKind::Bmc},
                         Case{"mbmc", InterfaceKind::Mbmc, BmcKind::Mbmc}}) {
        SCOPED_TRACE(c.preset);
        SimRig rig(c.preset);
        EXPECT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
        EXPECT_EQ(rig.run().bmc.interfaceKind, c.kind);
        EXPECT_EQ(rig.run().bmc.bmcKind, c.bmc);
        // IPMI 1.5 and 2.0 both select the newer messaging and FRU format.
        EXPECT_TRUE(rig.run().bmc.ipmi10Messaging);
        EXPECT_TRUE(rig.run().bmc.newFormat);
        EXPECT_FALSE(rig.proto().state().quiet());
        EXPECT_EQ(rig.out.text(), "");
        if (c.kind == InterfaceKind::Mbmc) {
            EXPECT_EQ(rig.proto().state().smbusBase, rig.machine().smbusBase());
            EXPECT_EQ(rig.proto().state().smbusSlaveAddress, 0x84);
        }
    }
}

TEST(DetectOnSimTest, TheIpmiVersionByteDecidesTheFormatMode) {
    struct Case {
        std::uint8_t version;
        bool newFormat;
    };
    for (const Case c : {Case{0x01, true}, Case{0x51, true}, Case{0x02, true}, Case{0x09, false},
                         Case{0x10, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.version});
        SimRig rig("server");
        rig.state.bmc.ipmiVersion = c.version;
        rig.run().bmc.newFormat = !c.newFormat;
        EXPECT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
        EXPECT_EQ(rig.run().bmc.newFormat, c.newFormat);
        // Any other version leaves the messaging choice as it was.
        EXPECT_EQ(rig.run().bmc.ipmi10Messaging, c.newFormat);
    }
}

TEST(DetectOnSimTest, ABoardWithoutAControllerIsNotDetected) {
    // The board has the SMBus host controller but nothing answers behind it:
    // the failed detection is not taken for a mini-BMC board.
    SimRig rig("none");
    ASSERT_NE(rig.machine().smbusBase(), 0);
    EXPECT_EQ(detectBmc(rig.proto()), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.run().bmc.interfaceKind, InterfaceKind::Kcs);
    EXPECT_EQ(rig.run().bmc.bmcKind, BmcKind::None);
    EXPECT_FALSE(rig.proto().state().quiet());
    EXPECT_EQ(rig.out.text(), "");
}

TEST(DetectOnSimTest, AFailingPciBiosCallLeavesTheKcsKind) {
    // The mini-BMC board has no KCS; without the PCI BIOS its SMBus is not found.
    SimRig rig("mbmc", {test::fault(sim::FaultKind::PciBiosFail)});
    EXPECT_EQ(detectBmc(rig.proto()), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.run().bmc.interfaceKind, InterfaceKind::Kcs);
    EXPECT_EQ(rig.run().bmc.bmcKind, BmcKind::None);
    EXPECT_EQ(rig.proto().state().smbusBase, 0);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(DetectOnSimTest, AFailedGetDeviceIdIsNoBmc) {
    for (const sim::FaultKind kind : {sim::FaultKind::CompletionCode, sim::FaultKind::NoAnswer}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SimRig rig("server", {test::fault(kind, 0x06, 0x01)});
        EXPECT_EQ(detectBmc(rig.proto()), ErrorCode::kAlreadyReported);
        EXPECT_EQ(rig.run().bmc.bmcKind, BmcKind::None);
        // Quiet while detecting: nothing is printed.
        EXPECT_EQ(rig.out.text(), "");
    }
}

} // namespace
} // namespace pellam
