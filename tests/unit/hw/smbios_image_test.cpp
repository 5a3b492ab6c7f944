/*
 * Tests SMBIOS entry-point parsing, the structure walk with its string sets, and the synthesis of
 * a 2.x "_SM_" entry point, mostly against the captured SMBIOS 3 entry/DMI fixture pair.
 * parseEntryPoint checks anchor, length and checksum. walkStructures stops at the end-of-table
 * structure or at the first malformed one. synthesizeEntryPoint returns an empty result when the
 * table or its address does not fit the old 16- and 32-bit fields.
 */
#include "fakes.h"
#include "hw/smbios_image.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using hw::Bytes;
using hwtest::fixture;
using hwtest::readFile;

// The pair the kernel exported in a q35 guest with smbios-entry-point-type=64
// and -smbios type=1,manufacturer=Smb3Maker,product=Smb3System,serial=S3-1,
// type=2 (BoardWorks, PeerBoard), type=11,value=smb3-oem.
struct CapturedSmbios3 : ::testing::Test {
    Bytes entry = readFile(fixture("q35_smbios3/smbios_entry_point"));
    Bytes dmi = readFile(fixture("q35_smbios3/DMI"));
};

TEST_F(CapturedSmbios3, EntryPointFieldsAreParsed) {
    // The address and length come from the captured SMBIOS 3 entry.
    auto info = hw::parseEntryPoint(entry);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->version3);
    EXPECT_EQ(info->major, 3);
    EXPECT_EQ(info->minor, 0);
    EXPECT_EQ(info->tableAddress, 0xF59E0u);
    EXPECT_EQ(info->tableLength, 0x1B3u);
}

TEST_F(CapturedSmbios3, CorruptEntryPointsAreRejected) {
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case changes one byte: zeroing the checksum at 5, changing the anchor at 3, or setting
    // the length at 6 below 18h or beyond the data.
    for (const Case& c : {Case{"checksum", 5, 0x00}, Case{"anchor", 3, '4'},
                          Case{"short length", 6, 0x10}, Case{"length past the data", 6, 0x40}}) {
        SCOPED_TRACE(c.name);
        Bytes bad = entry;
        bad[c.at] = c.value;
        EXPECT_FALSE(hw::parseEntryPoint(bad));
    }
    // Sixteen bytes are too short to hold the whole entry point.
    EXPECT_FALSE(hw::parseEntryPoint(std::span(entry).first(0x10)));
}

TEST_F(CapturedSmbios3, WalkVisitsEveryStructureUpToEndOfTable) {
    auto all = hw::walkStructures(dmi);
    std::vector<std::pair<int, int>> seen;
    for (const auto& s : all)
        seen.emplace_back(s.type, s.handle);
    std::vector<std::pair<int, int>> expected{
        {0, 0x0000},  {1, 0x0100},  {2, 0x0200},  {3, 0x0300},  {4, 0x0400},  {11, 0x0E00},
        {16, 0x1000}, {17, 0x1100}, {19, 0x1300}, {32, 0x2000}, {127, 0x7F00}};
    EXPECT_EQ(seen, expected);
    // The end-of-table structure is the last one, so the used length covers the whole file.
    EXPECT_EQ(hw::usedLength(dmi), dmi.size());
}

TEST_F(CapturedSmbios3, StringsOfAStructureInSetOrder) {
    auto all = hw::walkStructures(dmi);
    ASSERT_GE(all.size(), 2u);
    std::vector<std::string> strings;
    // all[1] is the type 1 structure. Its strings come back in the order of their indices 1 to n.
    for (auto s : hw::structureStrings(dmi, all[1]))
        strings.emplace_back(s.begin(), s.end());
    EXPECT_EQ(strings, (std::vector<std::string>{"Smb3Maker", "Smb3System", "pc-q35-7.2", "S3-1"}));
    // Type 32 (system boot) carries no strings.
    EXPECT_TRUE(hw::structureStrings(dmi, all[9]).empty());
}

TEST(StructureWalk, StopsAtMalformedOrTruncatedStructures) {
    // Seven bytes: four formatted bytes, then "a", then the double zero that closes the string
    // set.
    const Bytes good{1, 4, 0x10, 0, 'a', 0, 0}; // type 1, handle 0010h, one string
    struct Case {
        const char* name;
        Bytes tail;
        std::size_t expected;
    };
    // A structure with no strings still ends in two zero bytes. A formatted length below 4, an
    // area past the end, or an unclosed set ends the walk before that structure. Bytes after the
    // type 127 structure are ignored.
    const Case cases[] = {
        {"second structure without strings", {2, 5, 0x20, 0, 9, 0, 0}, 2},
        {"formatted length below 4", {2, 3, 0x20, 0, 0, 0}, 1},
        {"formatted area past the end", {2, 0x40, 0x20, 0, 0, 0}, 1},
        {"string set not closed", {2, 4, 0x20, 0, 'b', 0}, 1},
        {"end-of-table stops the walk", {127, 4, 0xFE, 0xFF, 0, 0, 3, 4, 0, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes table = good;
        table.insert(table.end(), c.tail.begin(), c.tail.end());
        auto all = hw::walkStructures(table);
        EXPECT_EQ(all.size(), c.expected);
        // The good structure's size is the whole 7 bytes, including its strings.
        EXPECT_EQ(all[0].size, good.size());
    }
}

TEST_F(CapturedSmbios3, SynthesizedEntryPointDescribesTheTable) {
    Bytes ep = hw::synthesizeEntryPoint(dmi, 0xF59E0, 3, 0);
    ASSERT_EQ(ep.size(), hw::kEntryPoint2Length);
    EXPECT_EQ(std::string(ep.begin(), ep.begin() + 4), "_SM_");
    EXPECT_EQ(std::string(ep.begin() + 0x10, ep.begin() + 0x15), "_DMI_");
    // Two checksums must hold: one over the whole entry, and one over the 0Fh-byte "_DMI_" part at
    // offset 10h.
    EXPECT_EQ(hw::byteSum(ep), 0);
    EXPECT_EQ(hw::byteSum(std::span(ep).subspan(0x10, 0x0F)), 0);
    auto info = hw::parseEntryPoint(ep);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->version3);
    EXPECT_EQ(info->major, 3);
    EXPECT_EQ(info->tableAddress, 0xF59E0u);
    EXPECT_EQ(info->tableLength, 435u);
    EXPECT_EQ(info->structureCount, 11);
    EXPECT_EQ(info->maxStructureSize, 71); // type 4: 30h bytes and 23 of strings
    // Major version 3 and minor 0 give BCD revision 30h.
    EXPECT_EQ(info->bcdRevision, 0x30);
}

TEST_F(CapturedSmbios3, SynthesisRefusesWhatTheOldFieldsCannotHold) {
    // A table that ends exactly at FFFFFFFFh is accepted; moving it one byte higher is refused.
    // Four zero bytes hold no structure.
    EXPECT_TRUE(hw::synthesizeEntryPoint(dmi, 0xFFFFFFFFull - dmi.size() + 1, 3, 0).size());
    EXPECT_TRUE(hw::synthesizeEntryPoint(dmi, 0xFFFFFFFFull - dmi.size() + 2, 3, 0).empty());
    EXPECT_TRUE(hw::synthesizeEntryPoint(Bytes{0, 0, 0, 0}, 0x1000, 3, 0).empty());
    Bytes huge;
    // Each 255-byte chunk is one type 11 structure: 253 formatted bytes and then two zeros. The
    // loop stops after 258 chunks, 65790 bytes, which is too long for a 16-bit length.
    while (huge.size() <= 0xFFFF) // 300 structures of 255 bytes each
        for (int i = 0; i < 255; ++i)
            huge.push_back(i == 0 ? 11 : i == 1 ? 253 : 0);
    EXPECT_TRUE(hw::synthesizeEntryPoint(huge, 0x1000, 3, 0).empty());
    // FF00h / 255 = 256 structures, FF00h bytes in all, which the 16-bit length field can hold.
    huge.resize(0xFF00 / 255 * 255);
    EXPECT_EQ(hw::parseEntryPoint(hw::synthesizeEntryPoint(huge, 0x1000, 3, 0))->tableLength,
              huge.size());
}

} // namespace
