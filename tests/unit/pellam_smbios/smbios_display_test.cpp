/*
 * Checks the two SMBIOS displays of SMBFile and the table search behind one of them. The table
 * display finds a "_SM_" entry point on the paragraphs of the F segment, reads the table it names
 * from low memory or maps it when it lies above 1 MB, and prints the first structure of types 1, 2
 * and 3 in that order, taking strings in set order. The BIOS display fetches every structure
 * through the PnP BIOS and prints each system, board and chassis in table order, following the
 * string-number fields. Both write identical text to the console and the SMB.TMP run log, and
 * neither shows types 0 or 127.
 */
#include "fake_smbios.h"
#include "smbios/smb_file.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;
using test::concat;
using test::smbiosStructure;

// Printed alone, with no heading, when no usable entry point or table is found.
const std::string kUnable = "Unable to locate the SM BIOS table information\n";

Bytes zeros(std::size_t n) {
    return Bytes(n, 0);
}

// Pads the fields with zeros so the formatted length equals `length`: four fields padded for 15
// give 11 field bytes plus the 4-byte header.
Bytes withPadding(Bytes fields, std::size_t length) {
    fields.resize(length - 4, 0);
    return fields;
}

// A BIOS, a board, two systems and a locked rack chassis, in table order.
Bytes biosInfo() {
    // Type 0 is part of the table but gives no block in either display's expected text.
    return smbiosStructure(0, 0x0000, {1, 2, 0, 0xE8, 3, 0x0F}, {"Vendor", "SE7520.86B.P.05"});
}
Bytes board() {
    return smbiosStructure(2, 0x0001, withPadding({1, 2, 3, 4}, 15),
                           {"Pellam Boards", "SE7520JR2", "C12345-300", "BZJR0001"});
}
Bytes firstSystem() {
    return smbiosStructure(1, 0x0002, withPadding({1, 2, 3, 4}, 25),
                           {"Pellam Systems", "SR-1600", "Rev 2", "SN0001"});
}
Bytes secondSystem() {
    return smbiosStructure(1, 0x0003, withPadding({1, 2, 3, 4}, 8),
                           {"Other Vendor", "Spare", "1", "SN0002"});
}
Bytes lockedChassis() {
    // Nine field bytes give a length of 13; the string fields name strings 1 to 4 in order, and
    // type byte 97h is 17h, a rack mount chassis, with bit 7, the lock flag, set.
    return smbiosStructure(3, 0x0004, {1, 0x97, 2, 3, 4, 3, 3, 3, 2},
                           {"Pellam Chassis", "1.0", "CH-77", "ASSET-9"});
}
Bytes endOfTable() {
    // No fields and no strings: the 4-byte header plus the two zero bytes that end an empty string
    // set.
    return smbiosStructure(127, 0x0005, {}, {});
}

const std::string kBoardBlock = "\nBoard Information (Type 2, 15 bytes)\n"
                                "  Manufacturer   = Pellam Boards\n"
                                "  Product Name   = SE7520JR2\n"
                                "  Version Number = C12345-300\n"
                                "  Serial Number  = BZJR0001\n";
const std::string kFirstSystemBlock = "\nSystem Information (Type 1, 25 bytes)\n"
                                      "  Manufacturer   = Pellam Systems\n"
                                      "  Product Name   = SR-1600\n"
                                      "  Version Number = Rev 2\n"
                                      "  Serial Number  = SN0001\n";
const std::string kSecondSystemBlock = "\nSystem Information (Type 1, 8 bytes)\n"
                                       "  Manufacturer   = Other Vendor\n"
                                       "  Product Name   = Spare\n"
                                       "  Version Number = 1\n"
                                       "  Serial Number  = SN0002\n";
const std::string kChassisBlock = "\nChassis Information (Type 3, 13 bytes)\n"
                                  "  Manufacturer   = Pellam Chassis\n"
                                  "  Type           = Rack Mount Chassis /w lock\n"
                                  "  Version Number = 1.0\n"
                                  "  Serial Number  = CH-77\n"
                                  "  Asset Tag      = ASSET-9\n"
                                  "Chassis Lock Present\n";

class SmbiosDisplayTest : public ::testing::Test {
  protected:
    std::vector<Bytes> structures() const {
        return {biosInfo(), board(), firstSystem(), secondSystem(), lockedChassis(), endOfTable()};
    }
    // Installs one list twice, as a contiguous table with an entry point counting its structures
    // and as the structures FakeBios hands out by position, so both displays see the same machine.
    void installBoth(const std::vector<Bytes>& list) {
        Bytes table;
        for (const Bytes& s : list)
            table.insert(table.end(), s.begin(), s.end());
        m.installTable(table, static_cast<std::uint16_t>(list.size()));
        m.installPnp();
        m.bios.structures = list;
    }
    std::string console() { return m.rig.out.text(); }

    test::SmbiosRig m;
    SMBFile smb{m.rig.lib, m.memory, m.bios};
};

TEST_F(SmbiosDisplayTest, TableDisplayShowsTheFirstSystemBoardAndChassisInTypeOrder) {
    // Only the first of the two systems appears, before board and chassis, although the board
    // comes first in the table.
    installBoth(structures());
    EXPECT_EQ(smb.displaySmbiosFromTable(), ErrorCode::kSuccess);
    const std::string expected =
        "Displaying SM BIOS Area...\n\n" + kFirstSystemBlock + kBoardBlock + kChassisBlock;
    EXPECT_EQ(console(), expected);
    EXPECT_EQ(m.runLog(), expected);
}

TEST_F(SmbiosDisplayTest, BiosDisplayShowsEveryStructureInTableOrder) {
    installBoth(structures());
    EXPECT_EQ(smb.displaySmbiosFromBios(), ErrorCode::kSuccess);
    const std::string expected = "Displaying SM BIOS Area...   \n" + kBoardBlock +
                                 kFirstSystemBlock + kSecondSystemBlock + kChassisBlock;
    EXPECT_EQ(console(), expected);
    EXPECT_EQ(m.runLog(), expected);
    // Every call went to the entry of the "$PnP" header, with the storage
    // selector (base F8000h in paragraphs) for the structure fetches.
    ASSERT_FALSE(m.bios.entries.empty());
    for (const platform::PnpEntry& entry : m.bios.entries) {
        EXPECT_EQ(entry.segment, 0xF000);
        EXPECT_EQ(entry.offset, 0x1234);
        EXPECT_EQ(entry.dataSelector, 0x0040);
    }
    // Every structure is fetched, end-of-table included, since only the fetch of the last one
    // returns FFFFh.
    EXPECT_EQ(m.bios.fetches, structures().size());
    for (const std::uint16_t selector : m.bios.selectors)
        EXPECT_EQ(selector, 0xF800);
}

TEST_F(SmbiosDisplayTest, DisplayFollowsTheNewFormatMode) {
    installBoth(structures());
    // With the new format the heading ends in two newlines, the table display's heading; without
    // it the three-space heading of the BIOS display appears.
    m.rig.run.bmc.newFormat = true;
    smb.displaySmbios();
    EXPECT_EQ(console().rfind("Displaying SM BIOS Area...\n\n", 0), 0u);
    // take empties the console so the second prefix check sees only the second run's output.
    m.rig.out.take();
    m.rig.run.bmc.newFormat = false;
    smb.displaySmbios();
    EXPECT_EQ(console().rfind("Displaying SM BIOS Area...   \n", 0), 0u);
}

TEST_F(SmbiosDisplayTest, TableLinesUseTheSetOrderAndBiosLinesTheStringFields) {
    // Strings numbered out of set order in the fields, and no asset tag.
    const Bytes chassis =
        smbiosStructure(3, 0x0010, {2, 0x17, 4, 1, 0}, {"CH-SERIAL", "Maker", "V9", "Tag"});
    installBoth({chassis, endOfTable()});
    // The fields name strings 2, 4 and 1 for manufacturer, version and serial, and 0 for the asset
    // tag. The table display ignores them and shows strings 1 to 4 in turn; the BIOS display
    // follows them, giving "Maker" as manufacturer and an empty asset tag.
    smb.displaySmbiosFromTable();
    EXPECT_EQ(console(), "Displaying SM BIOS Area...\n\n"
                         "\nChassis Information (Type 3, 9 bytes)\n"
                         "  Manufacturer   = CH-SERIAL\n"
                         "  Type           = Rack Mount Chassis\n"
                         "  Version Number = Maker\n"
                         "  Serial Number  = V9\n"
                         "  Asset Tag      = Tag\n");
    m.rig.out.take();
    smb.displaySmbiosFromBios();
    EXPECT_EQ(console(), "Displaying SM BIOS Area...   \n"
                         "\nChassis Information (Type 3, 9 bytes)\n"
                         "  Manufacturer   = Maker\n"
                         "  Type           = Rack Mount Chassis\n"
                         "  Version Number = Tag\n"
                         "  Serial Number  = CH-SERIAL\n"
                         "  Asset Tag      = \n");
}

TEST_F(SmbiosDisplayTest, MissingAndUncleanStringsAreShownEmpty) {
    const std::string emptySystem = "\nSystem Information (Type 1, 8 bytes)\n"
                                    "  Manufacturer   = \n"
                                    "  Product Name   = \n"
                                    "  Version Number = \n"
                                    "  Serial Number  = \n";
    struct Case {
        const char* name;
        Bytes system;
        std::string block;
    };
    // Numbers 5 to 8 with no strings behind them give empty values; a string holding a tab, a
    // control character or a high byte such as E9h is dropped whole, not shortened, while "OK"
    // beside them still shows.
    const Case cases[] = {
        {"no strings at all", smbiosStructure(1, 1, {0, 0, 0, 0}, {}), emptySystem},
        {"string numbers beyond the set", smbiosStructure(1, 1, {5, 6, 7, 8}, {}), emptySystem},
        {"a tab, a control and a high character",
         smbiosStructure(1, 1, {1, 2, 3, 4}, {"Tab\there", "OK", "Bell\x07", "caf\xE9"}),
         "\nSystem Information (Type 1, 8 bytes)\n"
         "  Manufacturer   = \n"
         "  Product Name   = OK\n"
         "  Version Number = \n"
         "  Serial Number  = \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmbiosRig rig;
        Bytes table = concat({c.system, endOfTable()});
        rig.installTable(table);
        rig.installPnp();
        rig.bios.structures = {c.system, endOfTable()};
        // One SMBFile runs both displays; the field numbers follow set order here, so both must
        // give the same block.
        SMBFile file{rig.rig.lib, rig.memory, rig.bios};
        EXPECT_EQ(file.displaySmbiosFromBios(), ErrorCode::kSuccess);
        EXPECT_EQ(rig.rig.out.take(), "Displaying SM BIOS Area...   \n" + c.block);
        // The set's own strings give the same lines in the table display.
        EXPECT_EQ(file.displaySmbiosFromTable(), ErrorCode::kSuccess);
        EXPECT_EQ(rig.rig.out.take(), "Displaying SM BIOS Area...\n\n" + c.block);
    }
}

TEST_F(SmbiosDisplayTest, TableDisplayCutsLongStringsTo64Characters) {
    // Seventy characters, of which the table display keeps the first 64; the search requires the
    // newline right after them.
    const std::string longText(70, 'M');
    installBoth({smbiosStructure(2, 1, {1, 0, 0, 0}, {longText}), endOfTable()});
    smb.displaySmbiosFromTable();
    EXPECT_NE(console().find("  Manufacturer   = " + longText.substr(0, 64) + "\n"),
              std::string::npos);
}

TEST_F(SmbiosDisplayTest, ChassisNamesAndTheLockFlag) {
    struct Case {
        std::uint8_t type;
        std::string line;
        bool lockLine;
    };
    // Bit 7 of the type byte adds " /w lock" and the lock line; the low seven bits pick the name,
    // so 91h gives 11h, Main Server Chassis, and FFh gives 7Fh, past the named values, hence
    // Unknown with the lock.
    const Case cases[] = {
        {0x97, "Rack Mount Chassis /w lock", true},
        {0x17, "Rack Mount Chassis", false},
        {0x01, "Other", false},
        {0x91, "Main Server Chassis /w lock", true},
        {0x18, "Sealed-case PC", false},
        {0x00, "Unknown", false},
        {0x19, "Unknown", false},
        {0xFF, "Unknown /w lock", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        test::SmbiosRig rig;
        // Only the table is installed, as the table display needs no PnP header; every string
        // number is 0, so all values but the type are empty.
        rig.installTable(concat({smbiosStructure(3, 1, {0, c.type, 0, 0, 0}, {}), endOfTable()}));
        SMBFile file{rig.rig.lib, rig.memory, rig.bios};
        file.displaySmbiosFromTable();
        EXPECT_EQ(rig.rig.out.text(), "Displaying SM BIOS Area...\n\n"
                                      "\nChassis Information (Type 3, 9 bytes)\n"
                                      "  Manufacturer   = \n"
                                      "  Type           = " +
                                          c.line +
                                          "\n"
                                          "  Version Number = \n"
                                          "  Serial Number  = \n"
                                          "  Asset Tag      = \n" +
                                          (c.lockLine ? "Chassis Lock Present\n" : ""));
    }
}

TEST_F(SmbiosDisplayTest, WithoutAnchorTheTableDisplayOnlySaysSo) {
    m.installPnp();
    // A missing anchor still returns success, and the message replaces the heading in both console
    // and run log.
    EXPECT_EQ(smb.displaySmbiosFromTable(), ErrorCode::kSuccess);
    EXPECT_EQ(console(), kUnable);
    EXPECT_EQ(m.runLog(), kUnable);
}

TEST_F(SmbiosDisplayTest, TypesWithoutStructuresAreLeftOut) {
    // With no system or chassis in the table, their blocks are left out entirely.
    installBoth({board(), endOfTable()});
    smb.displaySmbiosFromTable();
    EXPECT_EQ(console(), "Displaying SM BIOS Area...\n\n" + kBoardBlock);
}

TEST_F(SmbiosDisplayTest, TableAboveOneMegabyteIsMapped) {
    const Bytes table = concat({firstSystem(), endOfTable()});
    const std::uint32_t high = 0x7FF00000;
    // The mapped region starts 100h bytes before the table and runs 40h past it, so the table's
    // bytes only match if map returns the right subspan.
    m.memory.high[high - 0x100] = concat({zeros(0x100), table, zeros(0x40)});
    m.memory.put(test::kEntryAddress,
                 test::entryPoint(high, static_cast<std::uint16_t>(table.size()), 2));
    const auto located = smb.locateSmbiosTable();
    ASSERT_TRUE(located.has_value());
    EXPECT_EQ(located->entry().tableAddress, high);
    EXPECT_EQ(located->entry().anchorAddress, test::kEntryAddress);
    EXPECT_EQ(located->entry().structureCount, 2);
    EXPECT_TRUE(
        std::equal(located->bytes().begin(), located->bytes().end(), table.begin(), table.end()));
    // One map call, for exactly the entry point's address and length rather than the whole region.
    ASSERT_EQ(m.memory.mapped.size(), 1u);
    EXPECT_EQ(m.memory.mapped[0], std::make_pair(std::uint64_t{high}, table.size()));

    smb.displaySmbiosFromTable();
    EXPECT_EQ(console(), "Displaying SM BIOS Area...\n\n" + kFirstSystemBlock);
}

TEST_F(SmbiosDisplayTest, TableEndingAtOneMegabyteIsReadInPlace) {
    const Bytes table = concat({firstSystem(), endOfTable()});
    // The table's last byte is the last byte of the first megabyte, so it is read from low memory
    // and map is never called.
    const auto at = static_cast<std::uint32_t>(platform::kOneMegabyte - table.size());
    m.memory.put(at, table);
    m.memory.put(0xF0000, test::entryPoint(at, static_cast<std::uint16_t>(table.size()), 2));
    smb.displaySmbiosFromTable();
    EXPECT_EQ(console(), "Displaying SM BIOS Area...\n\n" + kFirstSystemBlock);
    EXPECT_TRUE(m.memory.mapped.empty());
}

TEST_F(SmbiosDisplayTest, UnmappableTableCountsAsNoTable) {
    // FakeMemory has no region at 7FF00000h, so map returns null and the table counts as absent.
    m.memory.put(test::kEntryAddress, test::entryPoint(0x7FF00000, 0x80, 2));
    EXPECT_FALSE(smb.locateSmbiosTable().has_value());
    smb.displaySmbiosFromTable();
    EXPECT_EQ(console(), kUnable);
}

TEST_F(SmbiosDisplayTest, AnchorIsLookedForOnParagraphsOfTheFSegment) {
    const Bytes table = concat({firstSystem(), endOfTable()});
    const auto length = static_cast<std::uint16_t>(table.size());
    struct Case {
        const char* name;
        std::uint32_t at;
        bool found;
    };
    // The entry point is 1Fh bytes: at FFFE0h it ends at FFFFFh, but at FFFF0h only 10h bytes fit
    // and the anchor is not accepted; unaligned and E-segment addresses are not searched.
    const Case cases[] = {
        {"segment start", 0xF0000, true},
        {"last paragraph with a whole entry point", 0xFFFE0, true},
        {"last paragraph, entry point cut off by the end of memory", 0xFFFF0, false},
        {"not on a paragraph", 0xF0008, false},
        {"below the F segment", 0xEFFF0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmbiosRig rig;
        rig.memory.put(test::kTableAddress, table);
        Bytes ep = test::entryPoint(test::kTableAddress, length, 2);
        // Cuts the entry point to the bytes below 1 MB, since put throws on more; at F0000h
        // min(1Fh, 10000h) keeps all 31.
        ep.resize(std::min<std::size_t>(ep.size(), platform::kOneMegabyte - c.at));
        rig.memory.put(c.at, ep);
        SMBFile file{rig.rig.lib, rig.memory, rig.bios};
        const auto located = file.locateSmbiosTable();
        ASSERT_EQ(located.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(located->entry().anchorAddress, c.at);
        }
    }
}

TEST_F(SmbiosDisplayTest, FirstAnchorWins) {
    // Of two entry points the lower one is taken, shown by its table length 10h rather than 20h;
    // the table memory is all zeros and locating still succeeds.
    m.memory.put(0xF0010, test::entryPoint(test::kTableAddress, 0x10, 1));
    m.memory.put(0xF0100, test::entryPoint(0x9E000, 0x20, 1));
    const auto located = smb.locateSmbiosTable();
    ASSERT_TRUE(located.has_value());
    EXPECT_EQ(located->entry().tableAddress, test::kTableAddress);
    EXPECT_EQ(located->bytes().size(), 0x10u);
}

} // namespace
} // namespace pellam
