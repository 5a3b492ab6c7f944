/*
 * Tests detectBmc. It first looks for a KCS interface through two I/O ports, then for an mBMC
 * behind the chipset SMBus controller, whose base comes from a PCI BIOS read. Whichever answers
 * Get Device ID is identified. Success sets interfaceKind and bmcKind and derives ipmi10Messaging
 * and newFormat from the IPMI version byte. In the failures tested here, detectBmc returns
 * kAlreadyReported with nothing printed and bmcKind None, leaving interfaceKind as it was. The rig
 * supplies the ports, BIOS and scripted controllers, and noKcs() removes the KCS one.
 */
#include "fake_machine.h"
#include "ipmi/detect_bmc.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::BmcRig;
using test::Bytes;

// Get Device ID data: device ID, revision, firmware 1 and 2, IPMI version.
test::Responder deviceId(std::uint8_t ipmiVersion) {
    // The version is the fifth data byte.
    return test::answerWith({0x20, 0x01, 0x00, 0x05, ipmiVersion, 0xBF});
}

class DetectBmcTest : public ::testing::Test {
  protected:
    void noKcs() { rig.noKcs(); }

    BmcRig rig;
    CProto proto{rig.run};
};

TEST_F(DetectBmcTest, AKcsBmcIsFoundAndIdentified) {
    rig.bmc.respond = deviceId(0x51);
    // interfaceKind starts as Mbmc so that its change to Kcs shows detection wrote it.
    rig.run.bmc.interfaceKind = InterfaceKind::Mbmc;
    EXPECT_EQ(detectBmc(proto), ErrorCode::kSuccess);
    EXPECT_EQ(rig.run.bmc.interfaceKind, InterfaceKind::Kcs);
    EXPECT_EQ(rig.run.bmc.bmcKind, BmcKind::Bmc);
    // A single Get Device ID is sent, and the PCI BIOS is never consulted.
    EXPECT_EQ(rig.bmc.requests, std::vector<Bytes>{Bytes({0x18, 0x01})});
    EXPECT_TRUE(rig.bios.calls.empty());
    EXPECT_FALSE(proto.state().quiet());
}

TEST_F(DetectBmcTest, EitherKcsRegisterAnsweringMeansKcs) {
    struct Case {
        std::optional<std::uint8_t> status, data;
    };
    // Each case has at least one register reading other than 0xFF, the value used here for a
    // silent register.
    for (const Case c : {Case{0x00, std::nullopt}, Case{std::nullopt, 0x00}, Case{0xC1, 0xFF}}) {
        SCOPED_TRACE(testing::Message() << c.status.value_or(0xFF) << " " << c.data.value_or(0xFF));
        noKcs();
        rig.ports.fixed.clear();
        // The case's status value is read from port 0xCA3 and its data value from 0xCA2.
        rig.ports.fixed[0xCA3] = c.status.value_or(0xFF);
        rig.ports.fixed[0xCA2] = c.data.value_or(0xFF);
        rig.run.bmc.interfaceKind = InterfaceKind::Mbmc;
        // The BIOS word would give a usable SMBus base, yet it is left unread.
        rig.bios.word = {0x00, 0x0401};
        // Taken for KCS (the PCI BIOS is not asked), though these registers
        // cannot answer Get Device ID: the failed detection keeps the old kind.
        EXPECT_EQ(detectBmc(proto), ErrorCode::kAlreadyReported);
        EXPECT_EQ(rig.run.bmc.interfaceKind, InterfaceKind::Mbmc);
        EXPECT_EQ(rig.run.bmc.bmcKind, BmcKind::None);
        EXPECT_TRUE(rig.bios.calls.empty());
        EXPECT_EQ(rig.out.text(), "");
    }
}

TEST_F(DetectBmcTest, NothingAnsweringLeavesTheInterfaceKindAlone) {
    struct Case {
        InterfaceKind before;
        platform::PciBiosWord word;
    };
    // Two cases fail in the BIOS status byte (0x81, 0x87). 0x001F gives base 0 once the flag bits
    // are cleared, and 0xFFFF means there is no function.
    for (const Case c :
         {Case{InterfaceKind::Kcs, {0x81, 0x0401}}, Case{InterfaceKind::Mbmc, {0x87, 0x0000}},
          Case{InterfaceKind::Kcs, {0x00, 0x001F}},    // base 0 once flags are cut
          Case{InterfaceKind::Kcs, {0x00, 0xFFFF}}}) { // no function at 00:1F.3
        SCOPED_TRACE(static_cast<int>(c.word.status));
        noKcs();
        rig.bios.calls.clear();
        rig.bios.word = c.word;
        rig.run.bmc.interfaceKind = c.before;
        // bmcKind starts as Bmc so that its reset to None is visible.
        rig.run.bmc.bmcKind = BmcKind::Bmc;
        EXPECT_EQ(detectBmc(proto), ErrorCode::kAlreadyReported);
        EXPECT_EQ(rig.run.bmc.interfaceKind, c.before);
        EXPECT_EQ(rig.run.bmc.bmcKind, BmcKind::None);
        EXPECT_EQ(proto.state().smbusBase, 0);
        // The only BIOS call is one read at bus 0, device 31 (1Fh), function 3, register 20h.
        EXPECT_EQ(rig.bios.calls, (std::vector<test::PciCall>{{0, 31, 3, 0x20}}));
        EXPECT_FALSE(proto.state().quiet());
        EXPECT_EQ(rig.out.text(), "");
    }
}

TEST_F(DetectBmcTest, TheMbmcIsFoundThroughThePciBiosWord) {
    noKcs();
    rig.ports.smbus = &rig.smbus;
    rig.smbus.base = 0x0580;
    rig.smbus.respond = deviceId(0x02);
    // Dropping bit 0 of 0x0581 gives base 0x0580.
    rig.bios.word = {0x00, 0x0581}; // I/O space flag in bit 0
    EXPECT_EQ(detectBmc(proto), ErrorCode::kSuccess);
    EXPECT_EQ(rig.run.bmc.interfaceKind, InterfaceKind::Mbmc);
    EXPECT_EQ(rig.run.bmc.bmcKind, BmcKind::Mbmc);
    EXPECT_EQ(proto.state().smbusBase, 0x0580);
    EXPECT_EQ(proto.state().smbusSlaveAddress, 0x84);
    EXPECT_EQ(rig.smbus.requests, std::vector<Bytes>{Bytes({0x18, 0x01})});
    // Version 0x02 sets both flags.
    EXPECT_TRUE(rig.run.bmc.ipmi10Messaging);
    EXPECT_TRUE(rig.run.bmc.newFormat);
}

// A chipset SMBus controller with no mini-BMC behind it is no interface: the
// kind stays what it was, so the usage text and /D TBL follow the real board.
TEST_F(DetectBmcTest, AnSmbusControllerWithoutAnMbmcIsNotTaken) {
    noKcs();
    rig.ports.smbus = &rig.smbus;
    rig.smbus.base = 0x0580;
    rig.bios.word = {0x00, 0x0581};
    rig.run.bmc.interfaceKind = InterfaceKind::Kcs;
    rig.smbus.failReads = 1000; // nothing at 85h
    EXPECT_EQ(detectBmc(proto), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.run.bmc.interfaceKind, InterfaceKind::Kcs);
    EXPECT_EQ(rig.run.bmc.bmcKind, BmcKind::None);
    EXPECT_FALSE(rig.smbus.requests.empty()) << "the controller was tried";
}

TEST_F(DetectBmcTest, AReplyTooShortToHoldTheVersionIdentifiesNothing) {
    rig.bmc.respond = test::answerWith({0x20, 0x01, 0x00, 0x05}); // ends before the version
    EXPECT_EQ(detectBmc(proto), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.run.bmc.bmcKind, BmcKind::None);
}

TEST_F(DetectBmcTest, TheIpmiVersionSetsTheMessagingAndFormatFlags) {
    struct Case {
        std::uint8_t version;
        bool ipmi10Before;
        bool ipmi10;
        bool newFormat;
    };
    // Versions 0x01, 0x51 and 0x02 set both flags. For 0x00, 0x10, 0x15 and 0x20, newFormat is
    // cleared and the messaging flag ends as it was set beforehand.
    for (const Case c : {Case{0x01, false, true, true}, Case{0x51, false, true, true},
                         Case{0x02, false, true, true}, Case{0x00, false, false, false},
                         Case{0x10, true, true, false}, Case{0x15, false, false, false},
                         Case{0x20, true, true, false}}) {
        SCOPED_TRACE(int{c.version});
        rig.restart();
        rig.bmc.respond = deviceId(c.version);
        rig.run.bmc.ipmi10Messaging = c.ipmi10Before;
        // newFormat starts opposite to the expected value, so every case shows a write.
        rig.run.bmc.newFormat = !c.newFormat;
        EXPECT_EQ(detectBmc(proto), ErrorCode::kSuccess);
        EXPECT_EQ(rig.run.bmc.ipmi10Messaging, c.ipmi10);
        EXPECT_EQ(rig.run.bmc.newFormat, c.newFormat);
    }
}

TEST_F(DetectBmcTest, AFailedGetDeviceIdIsSilent) {
    // Completion-code reporting is enabled, yet neither failure prints anything, and the quiet
    // state is cleared again afterwards.
    proto.state().ccReporting.set(CompletionCodeReporting::State::Enabled);
    for (const bool badCode : {true, false}) {
        SCOPED_TRACE(badCode);
        if (badCode) {
            rig.restart();
            // The answer carries completion code 0xC1.
            rig.bmc.respond = [](const Bytes&) { return Bytes{0x1C, 0x01, 0xC1}; };
        } else {
            rig.restart({test::kcsFault(sim::FaultKind::NoAnswer)});
        }
        rig.run.bmc.newFormat = true;
        EXPECT_EQ(detectBmc(proto), ErrorCode::kAlreadyReported);
        EXPECT_EQ(rig.run.bmc.interfaceKind, InterfaceKind::Kcs);
        // A failed identification leaves newFormat untouched.
        EXPECT_TRUE(rig.run.bmc.newFormat);
        EXPECT_FALSE(proto.state().quiet());
        EXPECT_EQ(rig.out.text(), "");
    }
}

} // namespace
} // namespace pellam
