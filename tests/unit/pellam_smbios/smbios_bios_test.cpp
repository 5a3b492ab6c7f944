/*
 * Checks the PnP BIOS path of SMBFile against FakeBios: the search for a "$PnP" header, the SMBIOS
 * information call with its revision check, and the chain of structure fetches that
 * displaySmbiosFromBios walks from handle 0 until FFFFh. The fixture installs a header at
 * kPnpAddress and three type-1 structures whose manufacturers show which handles were displayed.
 * Cases that need other memory or BIOS state build a fresh SmbiosRig and SMBFile, since an SMBFile
 * keeps the first PnP entry it finds for the rest of its run. Console text, run log and the fake's
 * counters of fetches and entries are compared exactly.
 */
#include "fake_smbios.h"
#include "smbios/smb_file.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;
using test::smbiosStructure;

// Heading of the BIOS display, with three spaces before its single newline; each error line below
// is printed right after it or after the blocks already shown.
const std::string kHeading = "Displaying SM BIOS Area...   \n";
const std::string kInfoFailed = "Error, \"Get SM BIOS Information\" request failed\n";
const std::string kStructureFailed = "Error, \"Get SM BIOS Structure\" request failed\n";

// A type-1 structure whose four string fields name string 1, then 0 three times, so only the
// manufacturer is filled; its formatted length is 4 + 4 = 8 bytes, as systemBlock expects.
Bytes system(std::uint16_t handle, const std::string& maker) {
    return smbiosStructure(1, handle, {1, 0, 0, 0}, {maker});
}

// The exact text the BIOS display prints for one such structure: a blank line, the type and length
// line, then four lines whose empty values come from string number 0.
std::string systemBlock(const std::string& maker) {
    return "\nSystem Information (Type 1, 8 bytes)\n"
           "  Manufacturer   = " +
           maker +
           "\n"
           "  Product Name   = \n"
           "  Version Number = \n"
           "  Serial Number  = \n";
}

class SmbiosBiosTest : public ::testing::Test {
  protected:
    // Handles 0, 1 and 2 are list positions in FakeBios, so the blocks shown reveal which fetches
    // succeeded.
    SmbiosBiosTest() {
        m.installPnp();
        m.bios.structures = {system(0, "First"), system(1, "Second"), system(2, "Third")};
    }

    test::SmbiosRig m;
    SMBFile smb{m.rig.lib, m.memory, m.bios};
};

TEST_F(SmbiosBiosTest, InformationFailuresGive139) {
    struct Case {
        const char* name;
        bool pnp;
        std::uint16_t status;
        std::uint8_t revision;
        bool fails;
    };
    // The revision byte is read as two digits: a high digit of 5 passes and 6 fails, a low digit
    // of 10 passes and 11 fails, so these pairs pin both limits.
    const Case cases[] = {
        {"no $PnP header", false, platform::kPnpSuccess, 0x24, true},
        {"function not supported", true, platform::kPnpFunctionNotSupported, 0x24, true},
        {"unknown function", true, platform::kPnpUnknownFunction, 0x24, true},
        {"revision 6.0", true, platform::kPnpSuccess, 0x60, true},
        {"revision 9.9", true, platform::kPnpSuccess, 0x99, true},
        {"low digit 11", true, platform::kPnpSuccess, 0x2B, true},
        {"low digit 15", true, platform::kPnpSuccess, 0x3F, true},
        {"low digit 10 passes", true, platform::kPnpSuccess, 0x2A, false},
        {"revision 5.9 passes", true, platform::kPnpSuccess, 0x59, false},
        {"revision 2.4 passes", true, platform::kPnpSuccess, 0x24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, because the "no $PnP header" case needs memory without the header
        // the fixture always installs.
        test::SmbiosRig rig;
        if (c.pnp)
            rig.installPnp();
        rig.bios.infoStatus = c.status;
        rig.bios.info.revision = c.revision;
        rig.bios.structures = {system(0, "Only")};
        SMBFile file{rig.rig.lib, rig.memory, rig.bios};
        const ErrorCode code = file.displaySmbiosFromBios();
        if (c.fails) {
            EXPECT_EQ(code, ErrorCode::kSmbiosInfoFailed);
            EXPECT_EQ(rig.rig.out.text(), kHeading + kInfoFailed);
            // An information failure stops the display before any structure is fetched.
            EXPECT_EQ(rig.bios.fetches, 0u);
            // The error line is a message, not progress text.
            EXPECT_EQ(rig.runLog(), kHeading);
        } else {
            EXPECT_EQ(code, ErrorCode::kSuccess);
            EXPECT_EQ(rig.rig.out.text(), kHeading + systemBlock("Only"));
        }
    }
}

TEST_F(SmbiosBiosTest, StructureFailureGives140AfterWhatWasShown) {
    // Handle 0 is fetched and shown, then the fetch of handle 1 fails: two fetches in all, and the
    // error line follows the First block.
    m.bios.failAtHandle = 1;
    EXPECT_EQ(smb.displaySmbiosFromBios(), ErrorCode::kSmbiosStructureFailed);
    EXPECT_EQ(m.rig.out.text(), kHeading + systemBlock("First") + kStructureFailed);
    EXPECT_EQ(m.bios.fetches, 2u);
}

TEST_F(SmbiosBiosTest, FailureOnTheFirstStructureShowsNothing) {
    // Any non-success status ends the chain, not only the invalid-handle one; here only the
    // heading precedes the error line.
    m.bios.failAtHandle = 0;
    m.bios.failStatus = platform::kPnpFunctionNotSupported;
    EXPECT_EQ(smb.displaySmbiosFromBios(), ErrorCode::kSmbiosStructureFailed);
    EXPECT_EQ(m.rig.out.text(), kHeading + kStructureFailed);
}

TEST_F(SmbiosBiosTest, ABiosThatNeverEndsTheChainGives140) {
    // The handle never advances, so the display stops after exactly 10000h fetches, one per
    // possible 16-bit handle, and ends with the structure error instead of looping forever.
    m.bios.repeatHandle = true;
    EXPECT_EQ(smb.displaySmbiosFromBios(), ErrorCode::kSmbiosStructureFailed);
    EXPECT_EQ(m.bios.fetches, 0x10000u);
    const std::string out = m.rig.out.text();
    EXPECT_EQ(out.substr(out.size() - kStructureFailed.size()), kStructureFailed);
}

TEST_F(SmbiosBiosTest, TheLastStructureBeforeFFFFhIsShown) {
    // FakeBios returns FFFFh as the next handle together with the third structure, and that
    // structure must still be shown before the chain ends.
    EXPECT_EQ(smb.displaySmbiosFromBios(), ErrorCode::kSuccess);
    EXPECT_EQ(m.rig.out.text(),
              kHeading + systemBlock("First") + systemBlock("Second") + systemBlock("Third"));
}

TEST_F(SmbiosBiosTest, PnpHeaderSearch) {
    struct Header {
        std::uint32_t at;
        Bytes bytes;
    };
    // Flipping the low bit of the checksum byte moves the byte sum off zero by one, so this header
    // must be skipped.
    Bytes badSum = test::pnpHeader(0xE000, 0x0001, 0x0011);
    badSum[8] ^= 0x01;
    Bytes shortLength = test::pnpHeader(0xE000, 0x0002, 0x0012);
    // A length of 10h over a header that sums to zero only over 21h bytes.
    shortLength[5] = 0x10;
    // A length of 30h at the last paragraph: its sum is zero over the 20h
    // bytes that exist, but the length names bytes beyond memory.
    Bytes pastTheEnd = test::pnpHeader(0xF000, 0x0800, 0x0047, 0x30);
    // Only 20h bytes fit between FFFE0h and the end of the first megabyte, and put throws on more.
    pastTheEnd.resize(0x20);
    struct Case {
        const char* name;
        std::vector<Header> headers;
        std::optional<platform::PnpEntry> expected;
    };
    // Only paragraphs from E0000h to the end of the first megabyte are searched: a header at
    // E0008h or starting at DFFF0h is missed, a bad checksum makes the search go on, and the
    // lowest valid header wins.
    const Case cases[] = {
        {"first paragraph",
         {{0xE0000, test::pnpHeader(0xF000, 0x0100, 0x0040)}},
         platform::PnpEntry{0xF000, 0x0100, 0x0040}},
        {"last paragraph",
         {{0xFFFE0, test::pnpHeader(0xF000, 0x0200, 0x0041, 0x20)}},
         platform::PnpEntry{0xF000, 0x0200, 0x0041}},
        {"not on a paragraph", {{0xE0008, test::pnpHeader(0xF000, 0x0300, 0x0042)}}, std::nullopt},
        {"below the area", {{0xDFFF0, test::pnpHeader(0xF000, 0x0400, 0x0043)}}, std::nullopt},
        {"bad checksum skipped",
         {{0xE1000, badSum}, {0xE2000, test::pnpHeader(0xF000, 0x0500, 0x0044)}},
         platform::PnpEntry{0xF000, 0x0500, 0x0044}},
        {"checksum counted by the length byte", {{0xE1000, shortLength}}, std::nullopt},
        {"length reaching past the end of memory", {{0xFFFE0, pastTheEnd}}, std::nullopt},
        {"first hit wins",
         {{0xE3000, test::pnpHeader(0xF000, 0x0600, 0x0045)},
          {0xE4000, test::pnpHeader(0xF000, 0x0700, 0x0046)}},
         platform::PnpEntry{0xF000, 0x0600, 0x0045}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig without the fixture's header at E5A00h, which would otherwise be found in the
        // cases that expect no header.
        test::SmbiosRig rig;
        for (const Header& h : c.headers)
            rig.memory.put(h.at, h.bytes);
        SMBFile file{rig.rig.lib, rig.memory, rig.bios};
        const auto entry = file.findPnpEntry();
        ASSERT_EQ(entry.has_value(), c.expected.has_value());
        if (!entry)
            continue;
        // Segment and offset come from header bytes 0Fh and 0Dh, the data selector from byte 1Bh,
        // as pnpHeader writes them.
        EXPECT_EQ(entry->segment, c.expected->segment);
        EXPECT_EQ(entry->offset, c.expected->offset);
        EXPECT_EQ(entry->dataSelector, c.expected->dataSelector);
    }
}

TEST_F(SmbiosBiosTest, TheFirstHitIsRememberedForTheRun) {
    PnpArguments args;
    // The first call searches memory and finds the fixture's header; revision 24h is FakeBios's
    // default information.
    EXPECT_EQ(smb.pnpBiosCall(PnpFunction::GetSmbiosInformation, args), platform::kPnpSuccess);
    EXPECT_EQ(args.info.revision, 0x24);
    // The header disappears; later calls still reach the entry found first.
    std::fill_n(m.memory.low.begin() + test::kPnpAddress, 0x21, std::uint8_t{0});
    args.handle = 1;
    // Handle 1 yields the second structure, and the same reference argument comes back advanced to
    // 2.
    EXPECT_EQ(smb.pnpBiosCall(PnpFunction::GetSmbiosStructure, args), platform::kPnpSuccess);
    EXPECT_EQ(args.structure, system(1, "Second"));
    EXPECT_EQ(args.handle, 2);
    ASSERT_EQ(m.bios.entries.size(), 2u);
    EXPECT_EQ(m.bios.entries[1].offset, 0x1234);
}

// With no header anywhere, both functions return the no-interface status without any call reaching
// the BIOS.
TEST_F(SmbiosBiosTest, WithoutPnpEveryCallReturnsFFh) {
    test::SmbiosRig rig;
    SMBFile file{rig.rig.lib, rig.memory, rig.bios};
    PnpArguments args;
    EXPECT_EQ(file.pnpBiosCall(PnpFunction::GetSmbiosInformation, args), kPnpNoInterface);
    EXPECT_EQ(file.pnpBiosCall(PnpFunction::GetSmbiosStructure, args), kPnpNoInterface);
    EXPECT_TRUE(rig.bios.entries.empty());
}

} // namespace
} // namespace pellam
