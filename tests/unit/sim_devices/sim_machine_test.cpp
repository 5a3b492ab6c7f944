/*
 * Checks that SimMachine builds its devices from a MachineState: which BMC interface answers, the
 * SMBus controller base taken from PCI function 00:1F.3, fault rules shared with the KCS device, a
 * clock that advances on port access, and firmware memory and BIOS. Two helpers run Get Device ID
 * through the machine's ports, one over KCS and one over the SMBus controller. A
 * test::FakeEndpoint records requests and supplies the reply, so the count of recorded requests
 * shows which path reached it.
 */
#include "fake_endpoint.h"
#include "firmware_image.h"
#include "sim/devices/sim_machine.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

using S = SmbusController;

// Bit 0 of bar20 marks an I/O window; the controller base is the value with its low five bits
// cleared, so 0x0701 gives 0x0700.
PciFunction smbusFunction(std::uint32_t bar20) {
    PciFunction f;
    f.device = 0x1F;
    f.function = 3;
    f.vendor = 0x8086;
    f.deviceId = 0x2930;
    f.bar20 = bar20;
    return f;
}

// Get Device ID over the KCS interface the plain IPMI way; empty on failure.
Bytes kcsGetDeviceId(platform::Ports& ports) {
    // Polls status until IBF clears, at most 1000 reads; a timeout returns 0xFF, whose top two
    // bits end the read loop below.
    auto waitIbf = [&] {
        for (int i = 0; i < 1000; ++i) {
            const std::uint8_t s = ports.in8(KcsDevice::kStatusPort);
            if ((s & KcsDevice::kIbf) == 0) {
                return s;
            }
        }
        return std::uint8_t{0xFF};
    };
    // The request goes out as WRITE_START, the first byte, WRITE_END, then the last byte, waiting
    // for IBF to clear after each write.
    ports.out8(KcsDevice::kStatusPort, KcsDevice::kWriteStart);
    waitIbf();
    ports.out8(KcsDevice::kDataPort, 0x18);
    waitIbf();
    ports.out8(KcsDevice::kStatusPort, KcsDevice::kWriteEnd);
    waitIbf();
    ports.out8(KcsDevice::kDataPort, 0x01);
    Bytes out;
    // Reads bytes while the top two status bits are 01, acknowledging each by writing the READ
    // code to the data port; any other state, including a timeout, ends the reply.
    for (std::uint8_t s = waitIbf(); (s & 0xC0) == 0x40; s = waitIbf()) {
        out.push_back(ports.in8(KcsDevice::kDataPort));
        ports.out8(KcsDevice::kDataPort, KcsDevice::kRead);
    }
    ports.in8(KcsDevice::kDataPort);
    return out;
}

// Get Device ID through the SMBus controller at `base`; empty when either
// block transfer ends with an error.
Bytes smbusGetDeviceId(platform::Ports& ports, std::uint16_t base) {
    // Polls at most 100 times until any bit of 0x9E shows; on timeout it returns the last status
    // read, which has none of those bits.
    auto poll = [&] {
        std::uint8_t st = 0;
        for (int i = 0; i < 100 && (st & 0x9E) == 0; ++i) {
            st = ports.in8(base + S::kStatus);
        }
        return st;
    };
    // Clears old status and loads address 0x84, the request command, a byte count of 2 and the
    // first byte, all before control is written.
    ports.out8(base + S::kStatus, 0xFE);
    ports.out8(base + S::kAddress, 0x84);
    ports.out8(base + S::kCommand, S::kRequestCommand);
    ports.out8(base + S::kData0, 2);
    ports.out8(base + S::kBlockData, 0x18);
    ports.out8(base + S::kControl, 0x54);
    poll();
    ports.out8(base + S::kBlockData, 0x01);
    ports.out8(base + S::kStatus, S::kByteDone);
    poll();
    ports.out8(base + S::kStatus, S::kByteDone);
    // Anything but exactly INTR, such as an error bit or a leftover BYTE DONE, counts as a failed
    // write.
    if (poll() != S::kIntr) {
        return {};
    }
    ports.out8(base + S::kStatus, 0xFE);
    ports.out8(base + S::kAddress, 0x85);
    ports.out8(base + S::kCommand, S::kResponseCommand);
    // Reading host control resets the block data position, so the reply is read from its first
    // byte.
    ports.in8(base + S::kControl);
    ports.out8(base + S::kControl, 0x54);
    std::uint8_t st = poll();
    Bytes out;
    const std::uint8_t count = ports.in8(base + S::kData0);
    // The count comes from data 0 after the first poll; each byte is released with BYTE DONE, and
    // any of bits 0x1C stops the loop and empties the result.
    for (std::uint8_t i = 0; i < count && (st & 0x1C) == 0; ++i) {
        out.push_back(ports.in8(base + S::kBlockData));
        ports.out8(base + S::kStatus, S::kByteDone);
        st = poll();
    }
    return (st & 0x1C) == 0 ? out : Bytes{};
}

TEST(SimMachineTest, InterfacesFollowTheMachineDescription) {
    struct Case {
        const char* what;
        InterfaceKind kind;
        bool listsSmbus;
        bool kcsAnswers;
        bool mbmcAnswers;
    };
    const std::vector<Case> cases = {
        {"KCS board", InterfaceKind::Kcs, true, true, false},
        {"KCS board without 00:1F.3", InterfaceKind::Kcs, false, true, false},
        {"mini-BMC board", InterfaceKind::Mbmc, true, false, true},
        {"no BMC", InterfaceKind::None, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineState state;
        state.interface = c.kind;
        if (c.listsSmbus) {
            state.pci.push_back(smbusFunction(0x0701));
        }
        test::FakeEndpoint bmc;
        SimMachine machine(state, bmc);
        platform::Ports& ports = machine.ports();

        EXPECT_EQ(machine.hasKcs(), c.kcsAnswers);
        // Ports with nothing behind them read 0xFF, so a non-0xFF value at either KCS port means
        // the interface is there.
        EXPECT_EQ(ports.in8(0xCA3) != 0xFF || ports.in8(0xCA2) != 0xFF, c.kcsAnswers);
        EXPECT_EQ(kcsGetDeviceId(ports).empty(), !c.kcsAnswers);

        // The config read must succeed even when 00:1F.3 is not listed; in that case the word goes
        // unused and the expected base is zero.
        const platform::PciBiosWord word = machine.bios().pciReadConfigWord(0, 0x1F, 3, 0x20);
        EXPECT_EQ(word.status, 0x00);
        const std::uint16_t base = c.listsSmbus ? word.value & 0xFFE0 : 0;
        EXPECT_EQ(machine.smbusBase(), base);
        if (base != 0) {
            const Bytes reply = smbusGetDeviceId(ports, base);
            EXPECT_EQ(reply.empty(), !c.mbmcAnswers);
            if (c.mbmcAnswers) {
                EXPECT_EQ(reply, bmc.reply.bytes);
            }
        }
        // Exactly one request reaches the endpoint when either interface answers, so on a KCS
        // board the SMBus attempt delivers nothing.
        const std::size_t expectedRequests = (c.kcsAnswers || c.mbmcAnswers) ? 1 : 0;
        EXPECT_EQ(bmc.requests.size(), expectedRequests);
    }
}

// The KCS interface takes its WRITE_START rules from the machine's state,
// and counts them down there, so the machine file records the spent rule.
TEST(SimMachineTest, TheKcsInterfaceActsOnTheMachinesWriteStartRules) {
    MachineState state;
    FaultRule error;
    error.kind = FaultKind::ErrorOnWriteStart;
    error.times = 1;
    state.faults = {error};
    test::FakeEndpoint bmc;
    SimMachine machine(state, bmc);
    platform::Ports& ports = machine.ports();
    ports.out8(KcsDevice::kStatusPort, KcsDevice::kWriteStart);
    // Gives the KCS interface time to act on WRITE_START.
    machine.clock().advance(10'000);
    EXPECT_EQ(ports.in8(KcsDevice::kStatusPort) & 0xC0, 0xC0) << "the error state";
    EXPECT_EQ(state.faults[0].times, std::optional<std::uint32_t>(0));
    EXPECT_TRUE(bmc.requests.empty());
}

TEST(SimMachineTest, SmbusFunctionWithoutAnIoWindowHasNoController) {
    MachineState state;
    state.interface = InterfaceKind::Mbmc;
    state.pci.push_back(smbusFunction(0x0700)); // bit 0 clear: not an I/O window
    test::FakeEndpoint bmc;
    SimMachine machine(state, bmc);
    EXPECT_EQ(machine.smbusBase(), 0);
    // With no controller the port reads 0xFF, like any unclaimed port.
    EXPECT_EQ(machine.ports().in8(0x0700), 0xFF);
}

TEST(SimMachineTest, PortAccessesRunTheMachinesClock) {
    MachineState state;
    test::FakeEndpoint bmc;
    SimMachine machine(state, bmc);
    const std::uint64_t before = machine.clock().nanos();
    for (int i = 0; i < 30; ++i) {
        machine.ports().in8(0x61);
    }
    // Each port access advances the virtual clock by exactly kPortAccessNanos, and nothing else
    // moved it during the 30 reads.
    EXPECT_EQ(machine.clock().nanos() - before, 30 * VirtualClock::kPortAccessNanos);
    // 30 us of refresh-bit reads see it change twice.
    int changes = 0;
    // changes counts transitions of bit 0x10 between successive reads.
    std::uint8_t last = machine.ports().in8(0x61) & 0x10;
    for (int i = 0; i < 30; ++i) {
        const std::uint8_t bit = machine.ports().in8(0x61) & 0x10;
        changes += bit != last ? 1 : 0;
        last = bit;
    }
    EXPECT_EQ(changes, 2);
}

TEST(SimMachineTest, FirmwareDataAndBiosComeFromTheMachineFile) {
    MachineState state;
    SmbiosStructure system;
    system.type = 1;
    system.handle = 0x0100;
    system.fields = {0x01, 0x02, 0x00, 0x00};
    system.strings = {"Acme", "Server X1"};
    state.smbios.structures = {system};
    state.diskettes = 2;
    test::FakeEndpoint bmc;
    SimMachine machine(state, bmc);

    const auto anchors = test::findAnchors(machine.memory());
    ASSERT_EQ(anchors.size(), 1u);
    const auto entry = test::pnpEntryOf(machine.memory());
    ASSERT_TRUE(entry.has_value());
    platform::PnpSmbiosInfo info;
    ASSERT_EQ(machine.bios().pnpGetSmbiosInfo(*entry, info), platform::kPnpSuccess);
    EXPECT_EQ(info.structureCount, 1);
    std::uint16_t handle = 0;
    std::vector<std::uint8_t> structure;
    ASSERT_EQ(machine.bios().pnpGetSmbiosStructure(
                  *entry, handle, structure, static_cast<std::uint16_t>(info.storageBase >> 4)),
              platform::kPnpSuccess);
    // With a single structure there is no next one, so the handle comes back as 0xFFFF.
    EXPECT_EQ(handle, 0xFFFF);
    EXPECT_EQ(test::walkTable(structure, 1).at(0).strings, system.strings);
    EXPECT_EQ(machine.bios().equipmentWord(), 0x0041);
}

} // namespace
} // namespace sim
