/*
 * Tests how BmcTransport opens the BMC on fake port, PCI and SMBus hardware. When a KCS interface
 * answers, bmcOpen sends one Get Device ID and takes the IPMI version from the answer. Without
 * one, it looks for an SMBus controller on PCI and asks the mini-BMC behind it.
 * findSmbusController is also tested alone for its search order, the devices it refuses and how it
 * masks the base address.
 */
#include "bmc/bmc_transport.h"
#include "bmc/smbus_interface.h"
#include "fake_kcs.h"
#include "fake_machine.h"
#include "fake_smbus.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Get Device ID answer with the given IPMI version byte (data byte 4).
Bytes deviceIdAnswer(const Bytes& request, std::uint8_t version) {
    // request[0]+4 turns the request's NetFn byte 18h into the response NetFn 1Ch. The command
    // byte is echoed, completion code 00h follows, and the version byte sits at index 7.
    return Bytes{static_cast<std::uint8_t>(request[0] + 4),
                 request[1],
                 0x00,
                 0x20,
                 0x01,
                 0x05,
                 0x10,
                 version,
                 0x9F};
}

constexpr std::uint32_t pciId(std::uint16_t vendor, std::uint16_t device) {
    // Follows the layout of config dword 0, device ID in the high half and vendor in the low, so
    // pciId(0x8086, 0x2930) is 29308086h.
    return std::uint32_t{device} << 16 | vendor;
}

TEST(BmcOpen, KcsGetDeviceIdSetsTheIpmiVersion) {
    struct Case {
        std::uint8_t reported;
        std::uint8_t version;
    };
    // Only 51h and 02h map to known versions here; 20h and 00h both give kIpmiVersionUnknown.
    const Case cases[] = {{0x51, kIpmiVersion15},
                          {0x02, kIpmiVersion20},
                          {0x20, kIpmiVersionUnknown},
                          {0x00, kIpmiVersionUnknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.reported});
        test::FakeClock clock;
        test::FakePorts ports{clock};
        test::FakeKcs kcs{[&](const Bytes& r) { return deviceIdAnswer(r, c.reported); }};
        kcs.attachTo(ports);
        BmcTransport transport{ports, clock, nullptr};
        // Both outputs start at 0xEE, so the test can see that bmcOpen writes them.
        std::uint8_t state = 0xEE;
        std::uint8_t version = 0xEE;
        ASSERT_EQ(transport.bmcOpen(state, version), BmcResult::Ok);
        EXPECT_EQ(state, kInterfaceKcs);
        EXPECT_EQ(version, c.version);
        ASSERT_EQ(kcs.requests.size(), 1u);
        EXPECT_EQ(kcs.requests[0], (Bytes{0x18, 0x01})); // NetFn App, Get Device ID
        EXPECT_EQ(ports.pci().reads(), 0);               // no SMBus search
    }
}

// An answer with completion code C1h and no data still opens the interface with Ok, and the
// version becomes kIpmiVersionUnknown rather than staying at 0xEE.
TEST(BmcOpen, ShortDeviceIdAnswerKeepsTheVersion) {
    test::FakeClock clock;
    test::FakePorts ports{clock};
    test::FakeKcs kcs{[](const Bytes& r) {
        return Bytes{static_cast<std::uint8_t>(r[0] + 4), r[1], 0xC1};
    }};
    kcs.attachTo(ports);
    BmcTransport transport{ports, clock, nullptr};
    std::uint8_t state = 0, version = 0xEE;
    EXPECT_EQ(transport.bmcOpen(state, version), BmcResult::Ok);
    EXPECT_EQ(version, kIpmiVersionUnknown);
}

TEST(BmcOpen, OpenInterfaceIsOnlyReported) {
    test::FakeClock clock;
    test::FakePorts ports{clock};
    test::FakeKcs kcs{[](const Bytes& r) { return deviceIdAnswer(r, 0x51); }};
    kcs.attachTo(ports);
    BmcTransport transport{ports, clock, nullptr};
    // A transport already marked open makes bmcOpen only report the stored interface and version,
    // so no request reaches the KCS.
    transport.state().interfaceState = kInterfaceSmbus;
    transport.state().ipmiVersion = kIpmiVersion20;
    std::uint8_t state = 0, version = 0;
    EXPECT_EQ(transport.bmcOpen(state, version), BmcResult::Ok);
    EXPECT_EQ(state, kInterfaceSmbus);
    EXPECT_EQ(version, kIpmiVersion20);
    EXPECT_TRUE(kcs.requests.empty());
}

TEST(BmcOpen, KcsPresenceReadsStatusThenData) {
    struct Case {
        std::uint8_t status;
        std::uint8_t data;
        bool present;
    };
    // KCS counts as absent only when both the status port CA3h and the data port CA2h read FFh;
    // any other value on either port is enough to count as present.
    const Case cases[] = {
        {0xFF, 0xFF, false}, {0x00, 0xFF, true}, {0xFF, 0x00, true}, {0x40, 0x40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.status} << "/" << int{c.data});
        test::FakeClock clock;
        test::FakePorts ports{clock};
        ports.attach(test::PortDevice{
            0xCA2, 0xCA3, [&](std::uint16_t p) { return p == 0xCA3 ? c.status : c.data; },
            [](std::uint16_t, std::uint8_t) {}});
        BmcTransport transport{ports, clock, nullptr};
        EXPECT_EQ(transport.kcsPresent(), c.present);
    }
}

TEST(BmcOpen, WithoutKcsTheMiniBmcIsUsedOnTheSmbus) {
    struct Case {
        const char* name;
        bool controllerListed;
        int failingWrites;
        BmcResult result;
        std::uint8_t state;
        std::uint8_t version;
    };
    const Case cases[] = {
        {"controller and mini-BMC", true, 0, BmcResult::Ok, kInterfaceSmbus, kIpmiVersion15},
        {"no controller", false, 0, BmcResult::NoInterface, kInterfaceKcs, kIpmiVersionUnknown},
        {"mini-BMC silent", true, 10, BmcResult::NoInterface, kInterfaceNone, kIpmiVersionUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeClock clock;
        test::FakePorts ports{clock};
        // BAR 0000F001h gives SMBus base F000h, which is where FakeSmbus is attached.
        if (c.controllerListed)
            ports.pci().add(0x1F, 3, {pciId(0x8086, 0x2930), 0x0000F001});
        test::FakeSmbus smbus{0xF000, [](const Bytes& r) { return deviceIdAnswer(r, 0x51); }};
        smbus.attachTo(ports);
        // Ten failing writes keep the mini-BMC silent, so bmcOpen returns NoInterface and the
        // state ends at kInterfaceNone.
        smbus.failingWrites = c.failingWrites;
        BmcTransport transport{ports, clock, nullptr};
        std::uint8_t state = 0xEE, version = 0xEE;
        EXPECT_EQ(transport.bmcOpen(state, version), c.result);
        EXPECT_EQ(transport.state().interfaceState, c.state);
        EXPECT_EQ(transport.state().ipmiVersion, c.version);
        EXPECT_EQ(transport.state().smbusBase, c.controllerListed ? 0xF000 : 0);
        // The output arguments are checked only on success.
        if (c.result == BmcResult::Ok) {
            EXPECT_EQ(state, c.state);
            EXPECT_EQ(version, c.version);
            ASSERT_EQ(smbus.messages.size(), 1u);
            EXPECT_EQ(smbus.messages[0], (Bytes{0x18, 0x01}));
        }
    }
}

TEST(SmbusControllerSearch, FirstListedFunctionDecides) {
    struct Function {
        unsigned device;
        unsigned function;
        std::uint32_t id;
        std::uint32_t bar;
    };
    struct Case {
        const char* name;
        std::vector<Function> functions;
        std::optional<std::uint16_t> base;
    };
    // A base loses its low bit and anything above 16 bits, so 0001F0A1h gives F0A0h. A refused
    // device of vendor 1166h (0200h, 0201h or 0203h) that is met first ends the search with
    // nothing, while 0202h is passed over. Device 02h function 7 wins over device 03h function 0,
    // so the search goes by device and function, not by the order the functions were added.
    const Case cases[] = {
        {"empty bus", {}, std::nullopt},
        {"ICH9 at 1F.3", {{0x1F, 3, pciId(0x8086, 0x2930), 0x0401}}, 0x0400},
        {"upper bits dropped", {{0x1F, 3, pciId(0x8086, 0x3A30), 0x0001F0A1}}, 0xF0A0},
        {"unlisted Intel function", {{0x1F, 3, pciId(0x8086, 0x2918), 0x0401}}, std::nullopt},
        {"refused bridge first",
         {{0x02, 0, pciId(0x1166, 0x0201), 0}, {0x1F, 3, pciId(0x8086, 0x2930), 0x0401}},
         std::nullopt},
        {"refused bridge 0200", {{0x0F, 0, pciId(0x1166, 0x0200), 0}}, std::nullopt},
        {"refused bridge 0203", {{0x0F, 0, pciId(0x1166, 0x0203), 0}}, std::nullopt},
        {"other device of that vendor",
         {{0x02, 0, pciId(0x1166, 0x0202), 0}, {0x1F, 3, pciId(0x8086, 0x2930), 0x0401}},
         0x0400},
        {"controller before a refused bridge",
         {{0x1F, 3, pciId(0x8086, 0x2930), 0x0401}, {0x1F, 4, pciId(0x1166, 0x0201), 0}},
         0x0400},
        {"functions before the next device",
         {{0x03, 0, pciId(0x8086, 0x283E), 0x0501}, {0x02, 7, pciId(0x8086, 0x27DA), 0x0601}},
         0x0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeClock clock;
        test::FakePorts ports{clock};
        for (const Function& f : c.functions)
            ports.pci().add(f.device, f.function, {f.id, f.bar});
        EXPECT_EQ(findSmbusController(ports), c.base);
    }
}

TEST(SmbusControllerSearch, AcceptsSevenIntelHubGenerations) {
    // ICH7, ICH8, ICH9, ICH10, 5 Series, 6 Series, C600.
    for (std::uint16_t device : {0x27DA, 0x283E, 0x2930, 0x3A30, 0x3B30, 0x1C22, 0x1D22}) {
        SCOPED_TRACE(device);
        test::FakeClock clock;
        test::FakePorts ports{clock};
        ports.pci().add(0x1F, 3, {pciId(0x8086, device), 0x0581});
        // For each accepted device ID, BAR 0581h gives base 0580h.
        EXPECT_EQ(findSmbusController(ports), std::optional<std::uint16_t>(0x0580));
    }
}

} // namespace
} // namespace vantrel
