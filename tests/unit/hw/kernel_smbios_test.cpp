/*
 * Tests how the kernel's exported SMBIOS tables are placed into a 64 KiB F-segment image.
 * chooseEntrySlot picks a blank, paragraph-aligned place for a synthesized entry point that does
 * not overlap the table. presentKernelTables, given a directory or an entry/DMI pair of bytes,
 * returns the table, the address it is shown at, and an entry point with its address, or refuses
 * with a reason in `error`. Table addresses that a 32-bit field cannot hold are moved to
 * FFFFF000h.
 */
#include "fakes.h"
#include "hw/kernel_smbios.h"

#include <gtest/gtest.h>

namespace {

using hw::Bytes;
using hwtest::fixture;
using hwtest::readFile;

constexpr std::uint32_t kF = 0xF0000;

// Index 0 stands for F0000h. All zero means every paragraph starts out blank.
Bytes blankFSegment() {
    return Bytes(0x10000, 0);
}

TEST(EntrySlot, FirstBlankParagraphPairOutsideTheTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes; // address, value
        std::uint64_t avoidFrom, avoidTo;
        std::uint32_t expected;
    };
    // The slot needs 32 blank bytes starting on a paragraph. A used byte at F001Fh rules out both
    // F0000h and F0010h, so the answer is F0020h. A table over F0000h–F0024h overlaps F0020h,
    // giving F0030h. A table that ends at F0010h does not block F0010h, so the end bound is
    // exclusive.
    const Case cases[] = {
        {"all zero", {}, 0, 0, 0xF0000},
        {"first paragraph used", {{0xF0003, 0x55}}, 0, 0, 0xF0010},
        {"second paragraph used", {{0xF001F, 0x55}}, 0, 0, 0xF0020},
        {"table over the start", {}, 0xF0000, 0xF0025, 0xF0030},
        {"table ends on the boundary", {}, 0xE0000, 0xF0010, 0xF0010},
        {"00h and FFh mixed is not blank", {{0xF0000, 0xFF}}, 0, 0, 0xF0010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = blankFSegment();
        for (auto [address, value] : c.bytes)
            f[address - kF] = value;
        EXPECT_EQ(hw::chooseEntrySlot(f, c.avoidFrom, c.avoidTo), c.expected);
    }
    // All FFh counts as blank, just as all 00h does; only a mix of the two fails. When no slot is
    // blank anywhere, the segment start is returned.
    Bytes ff(0x10000, 0xFF);
    EXPECT_EQ(hw::chooseEntrySlot(ff, 0, 0), 0xF0000u);
    Bytes busy(0x10000);
    for (std::size_t i = 0; i < busy.size(); ++i)
        busy[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(hw::chooseEntrySlot(busy, 0, 0), 0xF0000u); // nowhere blank: the start
}

TEST(KernelTables, CapturedSmbios3PairIsPresentedAtItsOwnAddress) {
    Bytes f = blankFSegment();
    Bytes dmi = readFile(fixture("q35_smbios3/DMI"));
    // The table sits in the F segment, as SeaBIOS leaves it.
    std::copy(dmi.begin(), dmi.end(), f.begin() + (0xF59E0 - kF));
    std::string error;
    auto p = hw::presentKernelTables(f, fixture("q35_smbios3"), error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->tableAddress, 0xF59E0u);
    EXPECT_EQ(p->table, dmi);
    EXPECT_EQ(p->entryAddress % 16, 0u);
    EXPECT_GE(p->entryAddress, kF);
    // Compares the half-open ranges of the 32 bytes reserved for the entry and of the table,
    // [F59E0h, F59E0h + size).
    bool overlaps = p->entryAddress < 0xF59E0 + dmi.size() && 0xF59E0 < p->entryAddress + 32u;
    EXPECT_FALSE(overlaps);
    // The synthesized entry point must parse back to the table's own address and length.
    auto info = hw::parseEntryPoint(p->entryPoint);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->tableAddress, 0xF59E0u);
    EXPECT_EQ(info->tableLength, dmi.size());
}

// Builds an 18h-byte "_SM3_" entry. The length goes at 6, version bytes 3 and 2 at 7 and 8, 1 at
// 0Ah, a 32-bit maximum size at 0Ch and a 64-bit table address at 10h, both little-endian. The
// checksum is fixed at offset 5.
Bytes smbios3Entry(std::uint64_t address, std::uint32_t maxSize) {
    Bytes e(0x18, 0);
    std::string anchor = "_SM3_";
    std::copy(anchor.begin(), anchor.end(), e.begin());
    e[6] = 0x18, e[7] = 3, e[8] = 2, e[0x0A] = 1;
    for (int i = 0; i < 4; ++i)
        e[0x0C + i] = static_cast<std::uint8_t>(maxSize >> (8 * i));
    for (int i = 0; i < 8; ++i)
        e[0x10 + i] = static_cast<std::uint8_t>(address >> (8 * i));
    hwtest::fixChecksum(e, 5, 0x18);
    return e;
}

TEST(KernelTables, TableAddressesTheOldFieldsCannotHoldAreMovedBelow4GB) {
    Bytes dmi = readFile(fixture("q35_smbios3/DMI"));
    struct Case {
        const char* name;
        std::uint64_t address;
        std::uint64_t expected;
    };
    // A table at FFFFFF00h with its 435 bytes would end at 1000000B3h, past 4 GB. Address 0 is
    // treated as no address. Both are moved to FFFFF000h, where the table still fits below 4 GB.
    const Case cases[] = {
        {"below 4 GB stays", 0x7FFEF000, 0x7FFEF000},
        {"above 4 GB", 0x1'2345'6000, 0xFFFFF000},
        {"ending past 4 GB", 0xFFFFFF00, 0xFFFFF000},
        {"no address", 0, 0xFFFFF000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto p =
            hw::presentKernelTables(blankFSegment(), smbios3Entry(c.address, 0x1000), dmi, error);
        ASSERT_TRUE(p) << error;
        EXPECT_EQ(p->tableAddress, c.expected);
        EXPECT_EQ(hw::parseEntryPoint(p->entryPoint)->tableAddress, c.expected);
    }
}

TEST(KernelTables, UnusableInputIsRefusedWithAReason) {
    Bytes dmi = readFile(fixture("q35_smbios3/DMI"));
    Bytes entry = readFile(fixture("q35_smbios3/smbios_entry_point"));
    Bytes badEntry = entry;
    // One flipped address bit is enough to make the entry point's checksum fail.
    badEntry[0x10] ^= 1;
    struct Case {
        const char* name;
        Bytes entry, dmi;
        const char* reason;
    };
    const Case cases[] = {
        {"checksum", badEntry, dmi, "not valid"},
        {"empty table", entry, Bytes{}, "no structure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(hw::presentKernelTables(blankFSegment(), c.entry, c.dmi, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    hwtest::TempDir empty;
    std::string error;
    // An empty directory has no entry or DMI file, and the reason given must name the directory.
    EXPECT_FALSE(hw::presentKernelTables(blankFSegment(), empty.path(), error));
    EXPECT_NE(error.find(empty.path()), std::string::npos) << error;
}

} // namespace
