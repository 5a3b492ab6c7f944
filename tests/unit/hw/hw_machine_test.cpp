/*
 * Tests HwMachine over a fake physical memory and a temporary directory that stands in for both
 * the kernel's exported DMI tables and its block devices. Smbios3Machine writes the captured
 * SMBIOS 3 entry point at F5000h and into that directory. Its open() hands `memory` to the
 * machine, so any setTableAddress or raw->put a test needs must come first, and open() can run
 * only once per test. The tests check what the machine's memory then shows: a synthesized "_SM_"
 * entry point, a table above 1 MB served from the kernel's copy, and an untouched F segment when
 * firmware already has an entry point. They also cover PnP functions 50h/51h and the equipment
 * word built from the block device names.
 */
#include "fakes.h"
#include "hw/firmware_scan.h"
#include "hw/hw_machine.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using hw::Bytes;
using hwtest::FakeMemory;
using hwtest::fixture;
using hwtest::readFile;

// Physical base of the F segment. byteScan and the firmware test each take 10000h bytes from here,
// which covers F0000h–FFFFFh.
constexpr std::uint32_t kF = 0xF0000;

// A UEFI-like machine: the F segment holds only the SMBIOS 3 anchor, the
// kernel's tables are the captured pair (optionally with another address).
struct Smbios3Machine : ::testing::Test {
    hwtest::TempDir sysfs;
    Bytes entry = readFile(fixture("q35_smbios3/smbios_entry_point"));
    Bytes dmi = readFile(fixture("q35_smbios3/DMI"));
    // Owned here only until open() moves it into the machine.
    std::unique_ptr<FakeMemory> memory = std::make_unique<FakeMemory>();
    // Moving the unique_ptr does not move the FakeMemory itself, so this pointer still reaches the
    // same object after open() for as long as the machine lives.
    FakeMemory* raw = memory.get();

    // Writes only the low 32 bits of the table address, little-endian, at offsets 10h–13h, and
    // leaves the bytes above them as captured. For example, 7FFE0010h becomes 10 00 FE 7F.
    // fixChecksum is then given offset 5 and length 18h so that the changed entry still parses.
    void setTableAddress(std::uint32_t address) {
        for (int i = 0; i < 4; ++i)
            entry[0x10 + i] = static_cast<std::uint8_t>(address >> (8 * i));
        hwtest::fixChecksum(entry, 5, 0x18);
    }
    // Fills both the directory given as DMI tables and the one given as block devices with the
    // entry and DMI files. The machine gets fake PCI ports and takes over the fake memory.
    std::unique_ptr<hw::HwMachine> open() {
        raw->put(0xF5000, entry);
        sysfs.write("smbios_entry_point", entry);
        sysfs.write("DMI", dmi);
        hw::HwOptions options;
        options.dmiTables = sysfs.path();
        options.blockDevices = sysfs.path();
        return std::make_unique<hw::HwMachine>(std::make_unique<hwtest::FakePciPorts>(),
                                               std::move(memory), options);
    }
};

// The byte-wise scan some programs use: every address from F0000h.
std::optional<std::uint32_t> byteScan(platform::PhysicalMemory& memory) {
    // Takes the whole 64 KiB segment in one read. If that read fails there is nothing to scan.
    Bytes f(0x10000);
    if (!memory.read(kF, f))
        return std::nullopt;
    // Checks every byte offset, not only paragraph starts. The last anchor start it tests is
    // FFEDh.
    for (std::uint32_t at = 0; at + 4 <= 0xFFF1; ++at)
        if (std::memcmp(f.data() + at, "_SM_", 4) == 0)
            return kF + at;
    return std::nullopt;
}

TEST_F(Smbios3Machine, SynthesizedEntryPointLeadsToTheTableBelow1MB) {
    // The captured table sits at the address its entry point names. The F segment has only the
    // SMBIOS 3 anchor, so the machine has to synthesize a 2.x entry point.
    raw->put(0xF59E0, dmi);
    auto m = open();
    EXPECT_EQ(m->smbiosOrigin(), hw::SmbiosOrigin::Synthesized);
    auto found = hw::findSmbiosEntryPoint(m->memory());
    ASSERT_TRUE(found);
    // The first "_SM_" at any byte offset must be the synthesized entry. That way programs that
    // scan byte by byte and the library's search find the same entry point.
    EXPECT_EQ(byteScan(m->memory()), found->address);
    EXPECT_EQ(found->info.tableAddress, 0xF59E0u);
    EXPECT_EQ(hw::readStructureTable(m->memory(), found->info), dmi);
}

TEST_F(Smbios3Machine, TableAbove1MBIsMappedFromTheKernelsCopy) {
    // The fake memory holds nothing at 7FFE0010h, so anything read there must come from the
    // kernel's DMI copy.
    setTableAddress(0x7FFE0010); // nothing at this address in the fake machine
    auto m = open();
    auto found = hw::findSmbiosEntryPoint(m->memory());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->info.tableAddress, 0x7FFE0010u);
    auto whole = m->memory().map(0x7FFE0010, dmi.size());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(std::equal(dmi.begin(), dmi.end(), whole->bytes().begin(), whole->bytes().end()));
    // Reads 4 bytes starting 43h bytes into the table. The expected bytes are the fixture's own
    // bytes at that offset.
    auto part = m->memory().map(0x7FFE0010 + 0x43, 4);
    ASSERT_TRUE(part);
    EXPECT_EQ(Bytes(part->bytes().begin(), part->bytes().end()), (Bytes{1, 0x1B, 0x00, 0x01}));
    // Past the table's end the machine's own memory answers (here: nothing).
    EXPECT_FALSE(m->memory().map(0x7FFE0010, dmi.size() + 1));
}

TEST_F(Smbios3Machine, FirmwareEntryPointIsLeftAlone) {
    // The version arguments 2 and 8 give a well-formed "_SM_" entry that names F59E0h. It is
    // placed 20h bytes below F5A00h, which is F59E0h itself.
    Bytes ep = hw::synthesizeEntryPoint(dmi, 0xF59E0, 2, 8);
    raw->put(0xF5A00 - 0x20, ep);
    Bytes before(0x10000);
    // Takes the snapshot before open(), so it does not yet hold the entry that open() will write
    // at F5000h.
    std::copy_n(raw->low.begin() + kF, before.size(), before.begin());
    auto m = open();
    EXPECT_EQ(m->smbiosOrigin(), hw::SmbiosOrigin::Firmware);
    Bytes after(0x10000);
    ASSERT_TRUE(m->memory().read(kF, after));
    // Adds open()'s own write to the snapshot, so that any remaining difference could only be a
    // change made by the machine.
    std::copy(entry.begin(), entry.end(), before.begin() + 0x5000); // what open() placed
    EXPECT_EQ(after, before);
}

TEST_F(Smbios3Machine, WithoutKernelTablesThereIsNoTableAndANote) {
    // The options are built by position and name a directory under sysfs that does not exist, so
    // there are no kernel tables to read.
    auto m =
        std::make_unique<hw::HwMachine>(std::make_unique<hwtest::FakePciPorts>(), std::move(memory),
                                        hw::HwOptions{"", sysfs.path() + "/none", "", {}, {}});
    EXPECT_EQ(m->smbiosOrigin(), hw::SmbiosOrigin::None);
    EXPECT_FALSE(m->smbiosNote().empty());
    EXPECT_FALSE(hw::findSmbiosEntryPoint(m->memory()));
}

// PnP functions 50h/51h through the "$PnP" entry of the machine.
struct PnpMachine : Smbios3Machine {
    // This member hides the fixture's `entry` bytes. open() is a base-class member, so it still
    // writes the SMBIOS entry point.
    platform::PnpEntry entry{0xF000, 0x6300, 0xF000};
    std::unique_ptr<hw::HwMachine> m;
    void SetUp() override {
        raw->put(0xF59E0, dmi);
        // The PnP header placed in memory names this same entry (segment, offset, data selector),
        // so calls made through `entry` match it.
        raw->put(0xF6060, hwtest::pnpHeader(entry.segment, entry.offset, entry.dataSelector));
        m = open();
    }
    // F59E0h >> 4 = F59Eh, the paragraph of the table. The "wrong selector" case shows that a
    // different value is refused.
    std::uint16_t selector() const { return 0xF59E0 >> 4; }
};

TEST_F(PnpMachine, GetSmbiosInformationDescribesTheStorage) {
    platform::PnpSmbiosInfo info;
    // The expected counts, sizes and revision all come from the captured DMI fixture.
    ASSERT_EQ(m->bios().pnpGetSmbiosInfo(entry, info), platform::kPnpSuccess);
    EXPECT_EQ(info.revision, 0x30);
    EXPECT_EQ(info.structureCount, 11);
    EXPECT_EQ(info.largestStructure, 71);
    EXPECT_EQ(info.storageBase, 0xF59E0u);
    EXPECT_EQ(info.storageSize, dmi.size());
}

TEST_F(PnpMachine, GetSmbiosStructureWalksTheTableByHandles) {
    // Handle 0 asks for the first structure. Each successful call stores the next structure's
    // handle here, and FFFFh marks the end.
    std::uint16_t handle = 0;
    std::vector<int> types;
    std::size_t total = 0;
    // Stops after 20 structures so that a handle which never reaches FFFFh cannot hang the test.
    while (handle != 0xFFFF && types.size() < 20) {
        std::vector<std::uint8_t> s;
        ASSERT_EQ(m->bios().pnpGetSmbiosStructure(entry, handle, s, selector()), 0);
        types.push_back(s.at(0));
        total += s.size();
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4, 11, 16, 17, 19, 32, 127}));
    // If the structure sizes add up to the whole table, the walk skipped no bytes and returned
    // none twice.
    EXPECT_EQ(total, dmi.size());

    // Asking for handle 0200h returns the type 2 structure and moves the handle on to 0300h, the
    // handle of the structure after it.
    std::uint16_t board = 0x0200;
    std::vector<std::uint8_t> s;
    ASSERT_EQ(m->bios().pnpGetSmbiosStructure(entry, board, s, selector()), 0);
    EXPECT_EQ(s.at(0), 2);
    EXPECT_EQ(board, 0x0300);
}

// A call that fails must leave both the handle and the caller's buffer (preset to {9}) exactly as
// they were.
TEST_F(PnpMachine, CallsThatCannotBeServedReturnTheirCodes) {
    struct Case {
        const char* name;
        platform::PnpEntry entry;
        std::uint16_t handle;
        std::uint16_t selector;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"unknown handle", entry, 0x0201, selector(), platform::kPnpInvalidHandle},
        {"wrong selector", entry, 0, static_cast<std::uint16_t>(selector() + 1), 0x84},
        {"other entry offset", {0xF000, 0x6301, 0xF000}, 0, selector(), 0x81},
        {"other data segment", {0xF000, 0x6300, 0x0040}, 0, selector(), 0x81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t handle = c.handle;
        std::vector<std::uint8_t> s{9};
        EXPECT_EQ(m->bios().pnpGetSmbiosStructure(c.entry, handle, s, c.selector), c.code);
        EXPECT_EQ(handle, c.handle);
        EXPECT_EQ(s, std::vector<std::uint8_t>{9});
    }
}

TEST(PnpHeader, OnlyAChecksummedHeaderOnAParagraphIsFound) {
    // The area's index 0 stands for physical E0000h, so index 16060h is F6060h.
    Bytes area(0x20000, 0);
    Bytes good = hwtest::pnpHeader(0xF000, 0x1234, 0x0040);
    Bytes bad = good;
    // Flipping one bit at offset 0Dh breaks the header's checksum.
    bad[0x0D] ^= 1;
    std::copy(bad.begin(), bad.end(), area.begin() + 0x100);   // checksum broken
    std::copy(good.begin(), good.end(), area.begin() + 0x208); // not on a paragraph
    std::copy(good.begin(), good.end(), area.begin() + 0x16060);
    auto h = hw::findPnpHeader(area, 0xE0000);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->address, 0xF6060u);
    EXPECT_EQ(h->entry.segment, 0xF000);
    EXPECT_EQ(h->entry.offset, 0x1234);
    EXPECT_EQ(h->entry.dataSelector, 0x0040);
    // The first 16000h bytes hold only the two broken copies, so finding nothing shows that both
    // are rejected.
    EXPECT_FALSE(hw::findPnpHeader(std::span(area).first(0x16000), 0xE0000));
}

// Only names of the form "fd" plus a digit count as drives; "fd" and "fdx" do not. Bit 0 is set
// when there is any drive, and bits 6–7 grow with the count: one drive gives 0001h, two give
// 0041h, and five give 00C1h. A missing directory gives 0.
TEST(Equipment, DisketteDrivesFromTheBlockDevices) {
    struct Case {
        std::vector<const char*> devices;
        std::uint16_t word;
    };
    const Case cases[] = {
        {{}, 0x0000},
        {{"sda", "fd", "fdx", "loop0"}, 0x0000},
        {{"fd0"}, 0x0001},
        {{"fd0", "fd1", "sda"}, 0x0041},
        {{"fd0", "fd1", "fd2", "fd3", "fd4"}, 0x00C1},
    };
    for (const Case& c : cases) {
        hwtest::TempDir dir;
        std::string names;
        for (const char* d : c.devices) {
            dir.write(d, {});
            names += std::string(d) + " ";
        }
        SCOPED_TRACE(names);
        FakeMemory memory;
        hwtest::FakePciPorts ports;
        hw::HwBios bios(ports, memory, dir.path());
        EXPECT_EQ(bios.equipmentWord(), c.word);
    }
    FakeMemory memory;
    hwtest::FakePciPorts ports;
    EXPECT_EQ(hw::HwBios(ports, memory, "/nonexistent/block").equipmentWord(), 0);
}

} // namespace
