// The viewer's transport against the simulated machine's real registers:
// the two sides were written apart, so these cases check that they meet.
#include "bmc/bmc_transport.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Builds a machine state for the given interface kind with IPMI version byte 0x02, one PCI
// function whose bar20 holds 0x0701, and a first FRU of 256 bytes all 0x5A, so every FRU read
// below expects 0x5A back.
sim::MachineState board(sim::InterfaceKind kind) {
    sim::MachineState state;
    state.interface = kind;
    state.bmc.ipmiVersion = 0x02;
    sim::PciFunction smbus;
    smbus.device = 0x1F;
    smbus.function = 3;
    smbus.vendor = 0x8086;
    smbus.deviceId = 0x2930;
    smbus.bar20 = 0x0701;
    state.pci.push_back(smbus);
    state.fru[0].data = sim::Bytes(256, 0x5A);
    return state;
}

// Members are built in declaration order: state exists before the model and machine that take it,
// and the transport is built last from the machine's ports and clock, with its text output
// gathered in console.
struct Rig {
    explicit Rig(sim::InterfaceKind kind) : state(board(kind)) {}
    sim::MachineState state;
    sim::BmcModel model{state};
    sim::SimMachine machine{state, model};
    std::string console;
    vantrel::BmcTransport transport{machine.ports(), machine.clock(),
                                    [this](std::string_view text) { console += text; }};
};

// The last data byte is the requested count. The reply carries the count and then that many bytes,
// so readFru(16) answers with 17 data bytes and readFru(8) with 9.
vantrel::BmcRequest readFru(std::uint8_t count) {
    vantrel::BmcRequest request;
    request.netFn = 0x0A;
    request.command = 0x11;
    request.data = {0x00, 0x10, 0x00, count};
    request.dataLength = 4;
    return request;
}

TEST(VantrelOnSim, OpensEachInterfaceAndReadsTheIpmiVersion) {
    for (auto kind : {sim::InterfaceKind::Kcs, sim::InterfaceKind::Mbmc}) {
        SCOPED_TRACE(kind == sim::InterfaceKind::Kcs ? "kcs" : "mbmc");
        Rig rig(kind);
        std::uint8_t state = 0, version = 0;
        EXPECT_EQ(rig.transport.bmcOpen(state, version), vantrel::BmcResult::Ok);
        EXPECT_EQ(state, kind == sim::InterfaceKind::Kcs ? vantrel::kInterfaceKcs
                                                         : vantrel::kInterfaceSmbus);
        EXPECT_EQ(version, vantrel::kIpmiVersion20);
        // The KCS board leaves the base at 0. Over the mBMC interface the expected base 0x0700 is
        // the bar20 value 0x0701 with its low bit dropped.
        EXPECT_EQ(rig.transport.state().smbusBase, kind == sim::InterfaceKind::Kcs ? 0 : 0x0700);
    }
}

TEST(VantrelOnSim, ReadsFruDataOverBothInterfaces) {
    for (auto kind : {sim::InterfaceKind::Kcs, sim::InterfaceKind::Mbmc}) {
        SCOPED_TRACE(kind == sim::InterfaceKind::Kcs ? "kcs" : "mbmc");
        Rig rig(kind);
        std::uint8_t state = 0, version = 0;
        ASSERT_EQ(rig.transport.bmcOpen(state, version), vantrel::BmcResult::Ok);
        vantrel::BmcResponse response;
        ASSERT_EQ(rig.transport.bmcExchange(readFru(16), response), vantrel::BmcResult::Ok);
        EXPECT_EQ(response.completionCode, 0);
        ASSERT_EQ(response.dataLength, 17u);
        EXPECT_EQ(response.data[0], 16); // count returned, then the bytes
        EXPECT_EQ(response.data[1], 0x5A);
        EXPECT_EQ(response.data[16], 0x5A);
    }
}

TEST(VantrelOnSim, NoBmcAtAllGivesNoInterface) {
    Rig rig(sim::InterfaceKind::None);
    // Clearing the PCI list as well leaves bmcOpen nothing to find.
    rig.state.pci.clear();
    std::uint8_t state = 0, version = 0;
    EXPECT_EQ(rig.transport.bmcOpen(state, version), vantrel::BmcResult::NoInterface);
}

TEST(VantrelOnSim, RecoversFromTheKcsErrorState) {
    Rig rig(sim::InterfaceKind::Kcs);
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::ErrorState;
    rule.netfn = 0x0A;
    rule.cmd = 0x11;
    rule.times = 1;
    rig.state.faults.push_back(rule);
    // The interface state is set directly instead of through bmcOpen, so the exchanges below run
    // over KCS.
    rig.transport.state().interfaceState = vantrel::kInterfaceKcs;

    vantrel::BmcResponse response;
    // The fault is armed for one time only, so this first read fails and the next one gets
    // through.
    EXPECT_NE(rig.transport.bmcExchange(readFru(8), response), vantrel::BmcResult::Ok);
    // The interface is usable again for the next request.
    ASSERT_EQ(rig.transport.bmcExchange(readFru(8), response), vantrel::BmcResult::Ok);
    EXPECT_EQ(response.completionCode, 0);
    EXPECT_EQ(response.dataLength, 9u);
}

TEST(VantrelOnSim, CompletionCodeFaultReachesTheCaller) {
    Rig rig(sim::InterfaceKind::Mbmc);
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::CompletionCode;
    rule.netfn = 0x0A;
    rule.cmd = 0x11;
    rule.cc = 0xC9;
    rig.state.faults.push_back(rule);
    std::uint8_t state = 0, version = 0;
    ASSERT_EQ(rig.transport.bmcOpen(state, version), vantrel::BmcResult::Ok);
    vantrel::BmcResponse response;
    // The transport still reports Ok. The injected completion code 0xC9 arrives in the response
    // with no data, and judging it is left to the caller.
    ASSERT_EQ(rig.transport.bmcExchange(readFru(8), response), vantrel::BmcResult::Ok);
    EXPECT_EQ(response.completionCode, 0xC9);
    EXPECT_EQ(response.dataLength, 0u);
}

} // namespace
