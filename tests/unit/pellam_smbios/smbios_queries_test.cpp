/*
 * Checks the SMBFile queries against synthetic SMBIOS tables. Each case builds its structures with
 * the small builders below, and Machine joins them, appends an end-of-table structure and installs
 * the result in a test::SmbiosRig. The query under test then runs on a fresh SMBFile. Probe
 * answers are judged by code and found flag: a table without the wanted structure type gives
 * kTypeNotFound, while a machine with no table at all gives kSuccess, finds nothing and prints
 * kUnable once per query. The OEM and processor tests also require that nothing is printed when a
 * table is present.
 */
#include "fake_smbios.h"
#include "smbios/smb_file.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;
using test::smbiosStructure;

// Printed once by each query when the machine has no table; the no-table test expects it six times
// in a row, both on the output and in the run log.
const std::string kUnable = "Unable to locate the SM BIOS table information\n";

Bytes endOfTable() {
    // Type 127 with no fields and no strings closes the table; Machine appends it after the given
    // structures.
    return smbiosStructure(127, 0xFFFE, {}, {});
}

// A memory device (type 17): size word at 0Ch, form factor at 0Eh.
Bytes memoryDevice(std::uint16_t size, std::uint8_t formFactor) {
    // The offsets in the comments count from the start of the structure, but the builder's fields
    // begin after the 4-byte header, so every index subtracts 4; 0x15 - 4 gives 17 field bytes, a
    // formatted length of 15h.
    Bytes fields(0x15 - 4, 0);
    test::putWord(fields, 0x0C - 4, size);
    fields[0x0E - 4] = formFactor;
    return smbiosStructure(17, 0x1100, fields, {"DIMM"});
}

// A processor (type 4): family at 06h, ID at 08h, the speed-tag value at
// 1Ah (32 bits), the presence byte at 1Eh.
Bytes processor(std::uint8_t family, std::uint32_t id, std::uint32_t speedValue,
                std::uint8_t present, std::size_t length = 0x20) {
    // The buffer is built at full size so every field can be placed, and resize then cuts it to
    // `length`. With the default 20h nothing is cut. With 1Ah, 22 field bytes remain, which drops
    // the speed value at 1Ah and the byte at 1Eh.
    Bytes fields(0x20 - 4, 0);
    fields[0x06 - 4] = family;
    test::putDword(fields, 0x08 - 4, id);
    test::putDword(fields, 0x1A - 4, speedValue);
    fields[0x1E - 4] = present;
    fields.resize(length - 4);
    return smbiosStructure(4, 0x0400, fields, {"CPU"});
}

// A cache (type 7): socket designation string at 04h, sizes at 07h and 09h.
Bytes cache(const std::string& socket, std::uint16_t maximum, std::uint16_t installed) {
    Bytes fields(0x13 - 4, 0);
    // Byte 04h holds string number 1, which points the socket designation at the only string,
    // `socket`.
    fields[0] = 1;
    test::putWord(fields, 0x07 - 4, maximum);
    test::putWord(fields, 0x09 - 4, installed);
    return smbiosStructure(7, 0x0700, fields, {socket});
}

Bytes oemStrings(const std::vector<std::string>& strings) {
    // The count byte at 04h equals the number of strings given, so every OEM string can be reached
    // by its number.
    return smbiosStructure(11, 0x0B00, {static_cast<std::uint8_t>(strings.size())}, strings);
}

Bytes baseboard(const std::string& product) {
    // Bytes 04h and 05h name strings 1 and 2, so `product` is string 2, the one the baseboard
    // query compares.
    return smbiosStructure(2, 0x0200, {1, 2, 0, 0}, {"Maker", product});
}

Bytes biosInformation(std::uint8_t versionString, const std::vector<std::string>& strings) {
    // Byte 05h is the version's string number. A 0 there means no version string, and a number
    // past the end of `strings` points at nothing; the BIOS version test uses both cases.
    return smbiosStructure(0, 0x0000, {1, versionString, 0, 0xE8, 3, 0x0F}, strings);
}

// One machine per case with the given structures as its table.
struct Machine {
    // The structures are laid end to end in the given order. Order matters to the cases where only
    // the first structure of a type counts.
    explicit Machine(std::vector<Bytes> structures) {
        Bytes table;
        for (const Bytes& s : structures)
            table.insert(table.end(), s.begin(), s.end());
        const Bytes end = endOfTable();
        table.insert(table.end(), end.begin(), end.end());
        m.installTable(table);
    }
    // Without installTable the rig holds no table, so every query takes its no-table path.
    Machine() = default; // no table at all

    test::SmbiosRig m;
    // Must stay declared after m: members are built in declaration order, so the rig's library,
    // memory and BIOS must exist before SMBFile is constructed from them.
    SMBFile smb{m.rig.lib, m.memory, m.bios};
};

// kSuccess with found false covers both a table that did not match and a machine with no table,
// while kTypeNotFound means the structure type is absent from the table.
void expectAnswer(const ProbeAnswer& answer, ErrorCode code, bool found) {
    EXPECT_EQ(answer.code, code);
    EXPECT_EQ(answer.found, found);
}

TEST(SmbiosQueries, OemStrings) {
    const std::vector<std::string> oem = {"Board-7520", "HWID=ABC-123", "Rev 3"};
    struct Case {
        const char* name;
        std::vector<Bytes> table;
        const char* text;
        OemMatch match;
        ErrorCode code;
        bool found;
    };
    // Matching is case-sensitive in both modes. Exact needs a whole string equal to the text, and
    // Substring accepts the text anywhere inside a string. Only the first type 11 structure is
    // searched, so "second" in a later one is missed.
    const Case cases[] = {
        {"exact match of one string",
         {oemStrings(oem)},
         "Rev 3",
         OemMatch::Exact,
         ErrorCode::kSuccess,
         true},
        {"exact mode refuses a part",
         {oemStrings(oem)},
         "ABC",
         OemMatch::Exact,
         ErrorCode::kSuccess,
         false},
        {"substring of the second string",
         {oemStrings(oem)},
         "ABC",
         OemMatch::Substring,
         ErrorCode::kSuccess,
         true},
        {"substring is case-sensitive",
         {oemStrings(oem)},
         "abc",
         OemMatch::Substring,
         ErrorCode::kSuccess,
         false},
        {"exact is case-sensitive",
         {oemStrings(oem)},
         "rev 3",
         OemMatch::Exact,
         ErrorCode::kSuccess,
         false},
        {"only the first OEM structure counts",
         {oemStrings({"first"}), oemStrings({"second"})},
         "second",
         OemMatch::Exact,
         ErrorCode::kSuccess,
         false},
        {"no OEM structure",
         {baseboard("X")},
         "ABC",
         OemMatch::Substring,
         ErrorCode::kTypeNotFound,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.table);
        expectAnswer(machine.smb.queryOemString(c.text, c.match), c.code, c.found);
        // Querying a present table prints nothing, whether or not the text matches.
        EXPECT_EQ(machine.m.rig.out.text(), "");
    }
}

TEST(SmbiosQueries, MemorySize) {
    struct Case {
        const char* name;
        std::vector<Bytes> table;
        std::uint32_t minimum;
        ErrorCode code;
        bool found;
    };
    // Only form factor 09h is counted. The 0Dh device of 4096 is ignored, so the largest counted
    // size is 2048: a minimum of 2048 passes and 2049 fails.
    const std::vector<Bytes> dimms = {memoryDevice(1024, 0x09), memoryDevice(2048, 0x09),
                                      memoryDevice(4096, 0x0D)};
    // Example: with 2048 and 8200h (512 with bit 15 set), the flagged entry is taken as the
    // largest and makes the answer false even against a minimum of 1. FFFFh likewise fails a
    // minimum of 0. A table whose devices all have other form factors answers as if it held no
    // type 17.
    const Case cases[] = {
        {"largest DIMM equals the minimum", dimms, 2048, ErrorCode::kSuccess, true},
        {"largest DIMM below the minimum", dimms, 2049, ErrorCode::kSuccess, false},
        {"largest DIMM above the minimum", dimms, 1500, ErrorCode::kSuccess, true},
        {"largest in kilobytes (bit 15) never counts",
         {memoryDevice(2048, 0x09), memoryDevice(0x8000 | 512, 0x09)},
         1,
         ErrorCode::kSuccess,
         false},
        {"unknown size FFFFh", {memoryDevice(0xFFFF, 0x09)}, 0, ErrorCode::kSuccess, false},
        {"only other form factors", {memoryDevice(4096, 0x0D)}, 1, ErrorCode::kTypeNotFound, false},
        {"no memory devices", {baseboard("X")}, 1, ErrorCode::kTypeNotFound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.table);
        expectAnswer(machine.smb.queryMemorySize(c.minimum), c.code, c.found);
    }
}

TEST(SmbiosQueries, BaseboardName) {
    struct Case {
        const char* name;
        std::vector<Bytes> table;
        const char* text;
        ErrorCode code;
        bool found;
    };
    // Product names compare without regard to case, and trailing blanks are dropped from the
    // table's string only. So "SE7520JR2   " matches "se7520jr2", but a blank at the end of the
    // query text is kept and fails. Only the first type 2 structure is compared.
    const Case cases[] = {
        {"same name", {baseboard("SE7520JR2")}, "SE7520JR2", ErrorCode::kSuccess, true},
        {"other case, trailing blanks",
         {baseboard("SE7520JR2   ")},
         "se7520jr2",
         ErrorCode::kSuccess,
         true},
        {"a prefix is no match", {baseboard("SE7520JR2")}, "SE7520", ErrorCode::kSuccess, false},
        {"blanks in the text are kept",
         {baseboard("SE7520JR2")},
         "SE7520JR2 ",
         ErrorCode::kSuccess,
         false},
        {"only the first board counts",
         {baseboard("A1"), baseboard("B2")},
         "B2",
         ErrorCode::kSuccess,
         false},
        {"no board", {oemStrings({"x"})}, "SE7520JR2", ErrorCode::kTypeNotFound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.table);
        expectAnswer(machine.smb.queryBaseboardName(c.text), c.code, c.found);
    }
}

TEST(SmbiosQueries, ProcessorTagsAndValues) {
    Machine machine({processor(0xB3, 0x00000F41, 2800, 1), processor(0xB3, 0x000006F6, 12, 4),
                     processor(0xB3, 0x000006F6, 3000, 0)});
    // Example: ID 0F41h gives bits 11..4 = F4h and bits 7..0 = 41h, so the first type tag is
    // "P1_F4". The number after P is the index plus one, and the speed value prints as four
    // decimal digits, so 12 becomes "0012" in the second tag.
    const auto first = machine.smb.queryProcessor(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->typeTag, "P1_F4");
    EXPECT_EQ(first->speedTag, "P1_2800");
    EXPECT_EQ(first->idBits11To4, 0xF4);
    EXPECT_EQ(first->idBits7To0, 0x41);
    EXPECT_EQ(first->family, 0xB3);

    // A presence byte of 4 is accepted just like 1.
    const auto second = machine.smb.queryProcessor(1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->typeTag, "P2_6F");
    EXPECT_EQ(second->speedTag, "P2_0012");
    EXPECT_EQ(second->idBits11To4, 0x6F);
    EXPECT_EQ(second->idBits7To0, 0xF6);

    // The third has a zero byte at 1Eh, and there is no fourth.
    EXPECT_FALSE(machine.smb.queryProcessor(2).has_value());
    EXPECT_FALSE(machine.smb.queryProcessor(3).has_value());
    // Successful and failed processor queries on a present table print nothing.
    EXPECT_EQ(machine.m.rig.out.text(), "");
}

TEST(SmbiosQueries, ProcessorFieldsBeyondAShortStructureReadAsZero) {
    // A structure of 1Ah bytes has no byte 1Eh: its strings must not stand in.
    Machine machine({processor(0xB3, 0x00000F41, 0x31313131, 1, 0x1A)});
    // Bytes at or past the formatted length read as zero, so the presence byte reads 0 and no
    // processor is reported.
    EXPECT_FALSE(machine.smb.queryProcessor(0).has_value());
}

TEST(SmbiosQueries, L3Cache) {
    struct Case {
        const char* name;
        std::vector<Bytes> table;
        bool present;
    };
    // The cache query wants a socket name equal to "L3-Cache" without regard to case, with no
    // trailing blank allowed. The first such cache decides, and it counts as present when either
    // its maximum or its installed size word is nonzero.
    const Case cases[] = {
        {"maximum size set", {cache("L3-Cache", 0x0400, 0)}, true},
        {"installed size set", {cache("L3-Cache", 0, 0x0400)}, true},
        {"name in other case", {cache("l3-cache", 0x0400, 0x0400)}, true},
        {"both sizes zero", {cache("L3-Cache", 0, 0)}, false},
        {"the first L3 decides", {cache("L3-Cache", 0, 0), cache("L3-Cache", 0x400, 0x400)}, false},
        {"other levels are passed over",
         {cache("L2-Cache", 0x100, 0x100), cache("L3-Cache", 0x800, 0)},
         true},
        {"only other levels", {cache("L2-Cache", 0x100, 0x100)}, false},
        {"a longer name is another cache", {cache("L3-Cache ", 0x100, 0x100)}, false},
        {"no caches", {baseboard("X")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.table);
        EXPECT_EQ(machine.smb.queryL3Cache(), c.present);
    }
}

TEST(SmbiosQueries, BiosVersion) {
    // Seventy characters, six more than the 64 kept.
    const std::string longVersion = std::string(70, 'V');
    struct Case {
        const char* name;
        std::vector<Bytes> table;
        ErrorCode code;
        std::string version;
        std::string cut;
    };
    // Example: "SE7520.86B.P.05.00.0090" comes back whole as the version and is cut before its
    // first dot to "SE7520"; without a dot the cut equals the version. A zero string number, a
    // number past the set or no type 0 structure all give kSmbiosInfoFailed with both texts empty.
    const Case cases[] = {
        {"cut at the first dot",
         {biosInformation(2, {"Vendor", "SE7520.86B.P.05.00.0090"})},
         ErrorCode::kSuccess,
         "SE7520.86B.P.05.00.0090",
         "SE7520"},
        {"no dot", {biosInformation(1, {"A05"})}, ErrorCode::kSuccess, "A05", "A05"},
        {"at most 64 characters",
         {biosInformation(1, {longVersion})},
         ErrorCode::kSuccess,
         longVersion.substr(0, 64),
         longVersion.substr(0, 64)},
        {"no version string",
         {biosInformation(0, {"Vendor"})},
         ErrorCode::kSmbiosInfoFailed,
         "",
         ""},
        {"string number beyond the set",
         {biosInformation(3, {"Vendor"})},
         ErrorCode::kSmbiosInfoFailed,
         "",
         ""},
        {"no BIOS structure", {baseboard("X")}, ErrorCode::kSmbiosInfoFailed, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.table);
        const BiosVersionAnswer answer = machine.smb.queryBiosVersion();
        EXPECT_EQ(answer.code, c.code);
        // In these cases found is true exactly when the code is kSuccess.
        EXPECT_EQ(answer.found, c.code == ErrorCode::kSuccess);
        EXPECT_EQ(answer.version, c.version);
        EXPECT_EQ(answer.cut, c.cut);
    }
}

TEST(SmbiosQueries, WithoutATableEveryQuerySaysSoAndFindsNothing) {
    // A default-built machine has no table. Every query here reports kSuccess with nothing found,
    // which tells this apart from kTypeNotFound on a table that lacks the type.
    Machine machine;
    expectAnswer(machine.smb.queryOemString("x", OemMatch::Substring), ErrorCode::kSuccess, false);
    expectAnswer(machine.smb.queryMemorySize(0), ErrorCode::kSuccess, false);
    expectAnswer(machine.smb.queryBaseboardName("x"), ErrorCode::kSuccess, false);
    EXPECT_FALSE(machine.smb.queryProcessor(0).has_value());
    EXPECT_FALSE(machine.smb.queryL3Cache());
    const BiosVersionAnswer bios = machine.smb.queryBiosVersion();
    EXPECT_EQ(bios.code, ErrorCode::kSuccess);
    EXPECT_FALSE(bios.found);
    // One kUnable line for each of the six queries above, in call order; the same text must also
    // reach the run log.
    std::string sixTimes;
    for (int i = 0; i < 6; ++i)
        sixTimes += kUnable;
    EXPECT_EQ(machine.m.rig.out.text(), sixTimes);
    EXPECT_EQ(machine.m.runLog(), sixTimes);
}

} // namespace
} // namespace pellam
