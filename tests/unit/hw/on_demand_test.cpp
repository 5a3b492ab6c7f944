/*
 * Tests openHardwareOnDemand, which opens /dev/mem and the I/O ports only when some work first
 * needs them. The fixture's openers record "devmem" or "ports" in `opened`, and devMemOpens or
 * portsOpen can make them fail with an errno-style message. perform runs each kind of work twice,
 * so a resource opened twice would show up in the record. The refusal handler throws Refused, so a
 * failed lazy open reaches the test as an exception that carries the one line.
 */
#include "fakes.h"
#include "hw/firmware_scan.h"
#include "hw/hw_machine.h"

#include <gtest/gtest.h>

namespace {

using hw::Bytes;
using hw::PortAccess;

// The refusal handler must not return: the tests' one throws the line.
struct Refused {
    std::string line;
};

// What a run does with the machine.
enum class Work {
    Nothing,
    SmbiosScan, // the "_SM_" scan and the table it names (/D SMB, the viewer's names)
    PnpCall,    // PnP BIOS function 50h through the "$PnP" header found in memory
    PciRead,    // a PCI BIOS word (the SMBus controller search)
    KcsStatus,  // the KCS status register (a transport on the ports)
    Equipment,  // the equipment word (the kernel's block devices)
};

// A machine whose openers record each request: the kernel's tables
// (optional), /dev/mem with a firmware table, the I/O ports.
struct OnDemandMachine : ::testing::Test {
    hwtest::TempDir sysfs;
    Bytes dmi = hwtest::readFile(hwtest::fixture("q35_smbios3/DMI"));
    // Lists opens in order. Each case clears it first.
    std::vector<std::string> opened;
    bool devMemOpens = true;
    bool portsOpen = true;

    // false writes nothing but keeps files written earlier. The table test therefore removes DMI
    // before every case, and options(true) writes it again.
    hw::HwOptions options(bool kernelTables) {
        if (kernelTables) {
            sysfs.write("smbios_entry_point",
                        hwtest::readFile(hwtest::fixture("q35_smbios3/smbios_entry_point")));
            sysfs.write("DMI", dmi);
        }
        hw::HwOptions o;
        o.dmiTables = sysfs.path();
        o.blockDevices = sysfs.path();
        // The failure text mentions iopl so that refusal cases can look for it.
        o.openPorts = [this](std::string& error) -> std::unique_ptr<platform::Ports> {
            opened.push_back("ports");
            if (!portsOpen) {
                error = "cannot get I/O port access (iopl): Operation not permitted";
                return nullptr;
            }
            return std::make_unique<hwtest::FakePciPorts>();
        };
        // This memory puts its table at E8000h, away from the kernel's F59E0h. It also holds an
        // entry point naming that table and a PnP header at F6060h, so SMBIOS and PnP work can
        // succeed without kernel tables.
        o.openDevMem = [this](const std::string& path,
                              std::string& error) -> std::unique_ptr<platform::PhysicalMemory> {
            opened.push_back("devmem");
            if (!devMemOpens) {
                error = "cannot open " + path + ": Operation not permitted";
                return nullptr;
            }
            auto memory = std::make_unique<hwtest::FakeMemory>();
            memory->put(0xE8000, dmi);
            memory->put(0xF0100, hw::synthesizeEntryPoint(dmi, 0xE8000, 2, 8));
            memory->put(0xF6060, hwtest::pnpHeader(0xF000, 0x6300, 0xF000));
            return memory;
        };
        return o;
    }

    // Runs `work` twice (an opened resource is opened once) and says what it found.
    static bool perform(hw::HwMachine& m, Work work) {
        // Only the second run's result is returned. The first run exists to trigger any lazy open.
        bool found = true;
        for (int i = 0; i < 2; ++i) {
            switch (work) {
            case Work::Nothing:
                break;
            case Work::SmbiosScan: {
                const auto entry = hw::findSmbiosEntryPoint(m.memory());
                found = entry && !hw::readStructureTable(m.memory(), entry->info).empty();
                break;
            }
            case Work::PnpCall: {
                const auto header = hw::findPnpHeader(m.memory());
                platform::PnpSmbiosInfo info;
                found = header &&
                        m.bios().pnpGetSmbiosInfo(header->entry, info) == platform::kPnpSuccess;
                break;
            }
            case Work::PciRead:
                // Reads register 20h of bus 0, device 31, function 3. Status 0 means success.
                found = m.bios().pciReadConfigWord(0, 31, 3, 0x20).status == 0;
                break;
            case Work::KcsStatus:
                // Succeeds only when the register reads FFh.
                found = m.ports().in8(0xCA3) == 0xFF;
                break;
            case Work::Equipment:
                // The block-device directory holds only the DMI files and no fd entries, so the
                // word should be 0.
                found = m.bios().equipmentWord() == 0;
                break;
            }
        }
        return found;
    }
};

TEST_F(OnDemandMachine, EachRunOpensOnlyWhatItsTransportAndWorkUse) {
    struct Case {
        const char* name;
        PortAccess ports;
        bool kernelTables;
        Work work;
        std::vector<std::string> opened;
    };
    // With OnDemand, work the kernel's tables can serve opens nothing. Without kernel tables,
    // SMBIOS and PnP open only devmem, while PCI and KCS open only the ports. Now opens the ports
    // at start even with no work.
    const Case cases[] = {
        {"driver, no work", PortAccess::OnDemand, true, Work::Nothing, {}},
        {"driver, SMBIOS from the kernel", PortAccess::OnDemand, true, Work::SmbiosScan, {}},
        {"driver, PnP over the kernel's table", PortAccess::OnDemand, true, Work::PnpCall, {}},
        {"driver, equipment word", PortAccess::OnDemand, true, Work::Equipment, {}},
        {"driver, SMBIOS without kernel tables",
         PortAccess::OnDemand,
         false,
         Work::SmbiosScan,
         {"devmem"}},
        {"driver, PnP without kernel tables",
         PortAccess::OnDemand,
         false,
         Work::PnpCall,
         {"devmem"}},
        {"driver, PCI word", PortAccess::OnDemand, true, Work::PciRead, {"ports"}},
        {"driver, KCS register", PortAccess::OnDemand, false, Work::KcsStatus, {"ports"}},
        {"ports, no work", PortAccess::Now, true, Work::Nothing, {"ports"}},
        {"ports, SMBIOS from the kernel", PortAccess::Now, true, Work::SmbiosScan, {"ports"}},
        {"ports, SMBIOS without kernel tables",
         PortAccess::Now,
         false,
         Work::SmbiosScan,
         {"ports", "devmem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Without DMI, a case that asks for no kernel tables really has none, even though an
        // earlier case wrote them.
        std::filesystem::remove(sysfs.path() + "/DMI");
        std::string error;
        auto m = hw::openHardwareOnDemand(
            options(c.kernelTables), c.ports, [](const std::string& line) { throw Refused{line}; },
            error);
        ASSERT_TRUE(m) << error;
        EXPECT_TRUE(perform(*m, c.work));
        // Each resource appears at most once, even though perform did the work twice.
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(OnDemandMachine, TheKernelsTableIsWhatTheProgramsRead) {
    std::string error;
    auto m = hw::openHardwareOnDemand(
        options(true), PortAccess::OnDemand, [](const std::string& line) { throw Refused{line}; },
        error);
    ASSERT_TRUE(m);
    // The entry point and the PnP header found here are both synthesized from the kernel's copy,
    // since `opened` stays empty.
    const auto entry = hw::findSmbiosEntryPoint(m->memory());
    ASSERT_TRUE(entry);
    EXPECT_EQ(m->smbiosOrigin(), hw::SmbiosOrigin::Synthesized);
    EXPECT_EQ(hw::readStructureTable(m->memory(), entry->info), dmi);
    // PnP 50h through the synthesized header describes the same storage.
    const auto header = hw::findPnpHeader(m->memory());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->entry.segment, 0xF000);
    // The header's offset is relative to segment F000h, so its physical address is F0000h plus
    // that offset.
    EXPECT_EQ(header->address, 0xF0000u + header->entry.offset);
    platform::PnpSmbiosInfo info;
    ASSERT_EQ(m->bios().pnpGetSmbiosInfo(header->entry, info), platform::kPnpSuccess);
    EXPECT_EQ(info.storageBase, entry->info.tableAddress);
    EXPECT_EQ(info.storageSize, dmi.size());
    EXPECT_TRUE(opened.empty());
}

TEST_F(OnDemandMachine, APrivilegeRefusedAtFirstUseGivesTheStartUpLine) {
    struct Case {
        const char* name;
        PortAccess ports;
        bool devMemOpens;
        bool portsOpen;
        Work work;
        const char* mentions; // in the one line; "" when the open itself fails
    };
    // Each case makes the one opener its work needs fail. The handler must receive that opener's
    // reason plus the root hint.
    const Case cases[] = {
        {"memory locked, no kernel tables", PortAccess::OnDemand, false, true, Work::SmbiosScan,
         "cannot open"},
        {"no I/O privilege, PCI word", PortAccess::OnDemand, true, false, Work::PciRead, "iopl"},
        {"no I/O privilege, KCS register", PortAccess::OnDemand, true, false, Work::KcsStatus,
         "iopl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devMemOpens = c.devMemOpens;
        portsOpen = c.portsOpen;
        std::string error;
        auto m = hw::openHardwareOnDemand(
            options(false), c.ports, [](const std::string& line) { throw Refused{line}; }, error);
        ASSERT_TRUE(m) << error;
        try {
            perform(*m, c.work);
            // This is reached only if perform returned without the handler being called.
            ADD_FAILURE() << "no refusal";
        } catch (const Refused& refused) {
            EXPECT_NE(refused.line.find(c.mentions), std::string::npos) << refused.line;
            EXPECT_NE(refused.line.find("(the hw backend needs root)"), std::string::npos);
            // The refusal must be a single line.
            EXPECT_EQ(refused.line.find('\n'), std::string::npos);
        }
    }
}

TEST_F(OnDemandMachine, APortTransportIsRefusedAtTheStart) {
    // With Now the ports are opened inside openHardwareOnDemand itself, so the failure comes back
    // through `error` and the handler is not called.
    portsOpen = false;
    std::string error;
    auto m = hw::openHardwareOnDemand(
        options(true), PortAccess::Now, [](const std::string& line) { throw Refused{line}; },
        error);
    EXPECT_FALSE(m);
    // The error is the opener's message followed by the root hint.
    EXPECT_EQ(error, "cannot get I/O port access (iopl): Operation not permitted (the hw backend "
                     "needs root)");
    EXPECT_EQ(opened, std::vector<std::string>{"ports"});
}

} // namespace
