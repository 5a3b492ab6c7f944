/*
 * Checks the simulated PCI configuration mechanism, the PCI BIOS word read and the machine-fault
 * lookup. The fixture's MachineState holds a fixed list of four functions. Reads go through the
 * port bus: configAddress packs the enable bit, device, function and register into the value
 * written to kAddressPort, and kDataPort returns the dword. PciConfig is built from state.pci, and
 * SimBios from state, PciConfig and SimMemory. The fault test places its rules in state.faults
 * before building each SimBios.
 */
#include "sim/devices/machine_faults.h"
#include "sim/devices/pci_config.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/sim_bios.h"
#include "sim/devices/sim_memory.h"
#include "sim/devices/virtual_clock.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sim {
namespace {

PciFunction function(std::uint8_t device, std::uint8_t fn, std::uint16_t vendor, std::uint16_t id,
                     std::uint8_t classCode, std::uint8_t subclass, std::uint32_t bar20 = 0) {
    PciFunction f;
    f.device = device;
    f.function = fn;
    f.vendor = vendor;
    f.deviceId = id;
    f.classCode = classCode;
    f.subclass = subclass;
    f.bar20 = bar20;
    // The same command value is set on every function; the SMBus command case expects it read back
    // unchanged.
    f.command = 0x0103;
    return f;
}

std::uint32_t configAddress(std::uint8_t device, std::uint8_t fn, std::uint8_t reg) {
    // Device goes in bits 11 to 15, function in bits 8 to 10 and register in the low byte; device
    // 0x1F, function 3, register 0x20 gives kEnable | 0xFB20.
    return PciConfig::kEnable | (std::uint32_t{device} << 11) | (std::uint32_t{fn} << 8) | reg;
}

class PciTest : public ::testing::Test {
  protected:
    PciTest() {
        // The only functions are device 0 function 0, device 0x1F functions 0 and 3 (the one with
        // bar20 0x0701), and device 2 function 0.
        state.pci = {function(0x00, 0, 0x8086, 0x29C0, 0x06, 0x00),
                     function(0x1F, 0, 0x8086, 0x2918, 0x06, 0x01),
                     function(0x1F, 3, 0x8086, 0x2930, 0x0C, 0x05, 0x0701),
                     function(0x02, 0, 0x1234, 0x1111, 0x03, 0x00)};
    }

    std::uint32_t readConfig(std::uint8_t device, std::uint8_t fn, std::uint8_t reg) {
        bus.out32(PciConfig::kAddressPort, configAddress(device, fn, reg));
        return bus.in32(PciConfig::kDataPort);
    }

    MachineState state;
    VirtualClock clock;
    PortBus bus{clock};
};

TEST_F(PciTest, MechanismOneReadsTheDescribedFunctions) {
    PciConfig pci(state.pci);
    pci.attachTo(bus);
    const PciFunction& smbus = state.pci[2];
    const PciFunction& video = state.pci[3];
    struct Case {
        const char* what;
        std::uint8_t device, fn, reg;
        std::uint32_t expected;
    };
    // Register 0x00 holds device ID over vendor, and 0x08 puts class and subclass in the top two
    // bytes. Register 0x40 reads 0x01 only for the SMBus function, and absent functions or devices
    // read all ones.
    const std::vector<Case> cases = {
        {"SMBus IDs", 0x1F, 3, 0x00, std::uint32_t{smbus.deviceId} << 16 | smbus.vendor},
        {"SMBus command", 0x1F, 3, 0x04, smbus.command},
        {"SMBus class", 0x1F, 3, 0x08,
         std::uint32_t{smbus.classCode} << 24 | std::uint32_t{smbus.subclass} << 16},
        {"SMBus I/O base", 0x1F, 3, 0x20, smbus.bar20},
        {"SMBus host enable", 0x1F, 3, 0x40, 0x01},
        {"video IDs", 0x02, 0, 0x00, std::uint32_t{video.deviceId} << 16 | video.vendor},
        {"video has no host config", 0x02, 0, 0x40, 0x00},
        {"absent function", 0x1F, 4, 0x00, 0xFFFFFFFF},
        {"absent device", 0x1E, 0, 0x00, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readConfig(c.device, c.fn, c.reg), c.expected);
    }
}

TEST_F(PciTest, DisabledAddressAndLatchReadBack) {
    PciConfig pci(state.pci);
    pci.attachTo(bus);
    // With the enable bit clear no configuration cycle runs, and the data port reads all ones.
    bus.out32(PciConfig::kAddressPort, configAddress(0x1F, 3, 0x00) & ~PciConfig::kEnable);
    EXPECT_EQ(bus.in32(PciConfig::kDataPort), 0xFFFFFFFFu) << "bit 31 clear: no cycle";
    // Register 0x22 reads back as 0x20: the latched address keeps only the dword-aligned register.
    bus.out32(PciConfig::kAddressPort, configAddress(0x1F, 3, 0x22));
    EXPECT_EQ(bus.in32(PciConfig::kAddressPort), configAddress(0x1F, 3, 0x20));
}

TEST_F(PciTest, DataWindowByteLanes) {
    PciConfig pci(state.pci);
    pci.attachTo(bus);
    bus.out32(PciConfig::kAddressPort, configAddress(0x1F, 3, 0x00));
    // The four byte lanes at kDataPort to kDataPort + 3 give the dword little-endian: vendor low
    // and high, then device ID low and high.
    const Bytes expected = {0x86, 0x80, 0x30, 0x29};
    for (std::uint16_t lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        EXPECT_EQ(bus.in8(static_cast<std::uint16_t>(PciConfig::kDataPort + lane)), expected[lane]);
    }
}

TEST_F(PciTest, BusScanFindsExactlyTheDescribedFunctions) {
    PciConfig pci(state.pci);
    pci.attachTo(bus);
    std::set<std::tuple<int, int, std::uint32_t>> found;
    // Every one of the 32 devices and 8 functions is probed; only present functions answer with
    // something other than all ones.
    for (std::uint8_t device = 0; device < 32; ++device) {
        for (std::uint8_t fn = 0; fn < 8; ++fn) {
            const std::uint32_t id = readConfig(device, fn, 0);
            if (id != 0xFFFFFFFFu) {
                found.emplace(device, fn, id);
            }
        }
    }
    std::set<std::tuple<int, int, std::uint32_t>> expected;
    for (const PciFunction& f : state.pci) {
        expected.emplace(f.device, f.function, std::uint32_t{f.deviceId} << 16 | f.vendor);
    }
    EXPECT_EQ(found, expected);
}

TEST_F(PciTest, PciBiosReadConfigurationWord) {
    PciConfig pci(state.pci);
    SimMemory memory(state);
    SimBios bios(state, pci, memory);
    struct Case {
        const char* what;
        std::uint8_t device, fn, reg;
        std::uint8_t status;
        std::uint16_t value;
    };
    // The odd register 0x21 fails with status 0x87. The absent function succeeds with 0xFFFF, and
    // 0x22 returns the zero upper half of bar20.
    const std::vector<Case> cases = {
        {"SMBus base register", 0x1F, 3, 0x20, 0x00, 0x0701},
        {"upper half of the base", 0x1F, 3, 0x22, 0x00, 0x0000},
        {"vendor", 0x1F, 3, 0x00, 0x00, 0x8086},
        {"device", 0x1F, 3, 0x02, 0x00, 0x2930},
        {"odd register", 0x1F, 3, 0x21, 0x87, 0x0000},
        {"absent function", 0x1F, 5, 0x20, 0x00, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::PciBiosWord word = bios.pciReadConfigWord(0, c.device, c.fn, c.reg);
        EXPECT_EQ(word.status, c.status);
        // The value is compared only for successful calls.
        if (c.status == 0) {
            EXPECT_EQ(word.value, c.value);
        }
    }
}

TEST_F(PciTest, PciBiosFailFaultFailsEveryCallWhileActive) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> times;
        std::optional<std::uint8_t> netfn;
        std::uint8_t status;
    };
    // With times 2 all three calls still fail, so these calls do not use up the count. A netfn on
    // the rule does not stop it applying, and times 0 never applies.
    const std::vector<Case> cases = {
        {"forever", std::nullopt, std::nullopt, 0x87},
        {"counted", 2, std::nullopt, 0x87},
        {"netfn ignored for machine rules", std::nullopt, 0x06, 0x87},
        {"spent", 0, std::nullopt, 0x00},
    };
    PciConfig pci(state.pci);
    SimMemory memory(state);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultRule rule;
        rule.kind = FaultKind::PciBiosFail;
        rule.times = c.times;
        rule.netfn = c.netfn;
        state.faults = {rule};
        // A fresh SimBios per case, built after that case's rule is placed in state.faults.
        SimBios bios(state, pci, memory);
        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(bios.pciReadConfigWord(0, 0x1F, 3, 0x20).status, c.status);
        }
    }
}

TEST(MachineFaults, OnlyActiveRulesOfTheAskedKindCount) {
    const std::vector<FaultKind> kinds = {FaultKind::PciBiosFail, FaultKind::NoSmbiosAnchor,
                                          FaultKind::NoPnp, FaultKind::PnpFail};
    // Each kind is checked on its own: no rules, a rule of another kind, and a spent rule of this
    // kind all leave it inactive; only the rule with times 1 activates it, and it activates no
    // other kind.
    for (const FaultKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        MachineState state;
        EXPECT_FALSE(machineFaultActive(state, kind)) << "no rules";
        FaultRule other;
        other.kind = FaultKind::CompletionCode;
        state.faults.push_back(other);
        EXPECT_FALSE(machineFaultActive(state, kind)) << "request rule";
        FaultRule spent;
        spent.kind = kind;
        spent.times = 0;
        state.faults.push_back(spent);
        EXPECT_FALSE(machineFaultActive(state, kind)) << "spent rule";
        FaultRule active;
        active.kind = kind;
        active.times = 1;
        state.faults.push_back(active);
        EXPECT_TRUE(machineFaultActive(state, kind));
        for (const FaultKind otherKind : kinds) {
            if (otherKind != kind) {
                EXPECT_FALSE(machineFaultActive(state, otherKind));
            }
        }
    }
}

} // namespace
} // namespace sim
