/*
 * Tests the low-level SMBIOS structure reader. structureAt opens the structure at an offset of a
 * byte table, and nextStructure steps past its formatted area and string set to the next one. The
 * accessors read strings by number and little-endian fields, and any field beyond the formatted
 * length reads as zero. Malformed tables must end the walk without any structure reaching past the
 * table's end. chassisTypeName maps chassis type bytes to names.
 */
#include "fake_smbios.h"
#include "smbios/smbios_structure.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;
using test::concat;
using test::smbiosStructure;

TEST(SmbiosStructure, StringsByNumber) {
    // The 4-byte header plus four field bytes gives length 8. The empty second string writes only
    // a zero, which, right after the terminator of "Alpha", forms the double zero that closes the
    // set.
    const Bytes bytes = smbiosStructure(1, 0x0102, {1, 2, 3, 0}, {"Alpha", "", "Gamma"});
    const auto s = structureAt(bytes, 0);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->type(), 1);
    EXPECT_EQ(s->length(), 8);
    EXPECT_EQ(s->handle(), 0x0102);
    // The two zero bytes after "Alpha" end the structure: "Gamma" lies beyond.
    EXPECT_EQ(s->size(), 8u + 6u + 1u);
    struct Case {
        std::uint8_t number;
        const char* text;
    };
    // Number 0 never names a string and 1 is "Alpha". 2, 3 and anything higher give empty text,
    // because the set ended after string 1.
    const Case cases[] = {{0, ""}, {1, "Alpha"}, {2, ""}, {3, ""}, {9, ""}, {255, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.number));
        EXPECT_EQ(s->string(c.number), c.text);
    }
    // stringField reads the byte at the offset as a string number: byte 04h is 1, giving "Alpha",
    // while byte 07h is 0.
    EXPECT_EQ(s->stringField(4), "Alpha");
    EXPECT_EQ(s->stringField(7), "");
    // Up to ten strings are asked for, but only the one string the set holds comes back.
    EXPECT_EQ(s->strings(10), std::vector<std::string>{"Alpha"});
}

TEST(SmbiosStructure, FieldsLittleEndianAndZeroBeyondTheFormattedArea) {
    const Bytes bytes = smbiosStructure(4, 0xABCD, {0x11, 0x22, 0x33, 0x44}, {"XYZ"});
    const auto s = structureAt(bytes, 0);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->byteAt(4), 0x11);
    EXPECT_EQ(s->wordAt(4), 0x2211);
    EXPECT_EQ(s->dwordAt(4), 0x44332211u);
    EXPECT_EQ(s->wordAt(7), 0x0044); // half inside, half beyond
    EXPECT_EQ(s->byteAt(8), 0);      // 'X' of the string set
    // Offsets far past the structure also read as zero rather than failing.
    EXPECT_EQ(s->dwordAt(200), 0u);
}

TEST(SmbiosStructure, WalkStepsOverStringSetsAndStopsAtTheTableEnd) {
    const Bytes table =
        concat({smbiosStructure(0, 0, {1}, {"BIOS", "1.0"}), smbiosStructure(1, 1, {}, {}),
                smbiosStructure(2, 2, {0, 0}, {"B"})});
    std::vector<std::uint8_t> types;
    std::vector<std::size_t> offsets;
    for (auto s = structureAt(table, 0); s; s = nextStructure(table, *s)) {
        types.push_back(s->type());
        offsets.push_back(s->offset());
    }
    EXPECT_EQ(types, (std::vector<std::uint8_t>{0, 1, 2}));
    // Example: the first structure has 5 formatted bytes plus "BIOS\0", "1.0\0" and a closing
    // zero, 5+5+4+1 = 15. The second has no strings, so its set is two zero bytes, 4+2 = 6, which
    // puts the third at 21.
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 15, 21}));
}

TEST(SmbiosStructure, MalformedTablesEndTheWalkInsideTheTable) {
    struct Case {
        const char* name;
        Bytes table;
        std::size_t structures;
        std::string lastString;
    };
    // A length of 0 still steps over the 4-byte header and its two zeros, so the next structure
    // starts at 6. When fewer than 4 bytes remain, they are dropped without opening a structure.
    const Case cases[] = {
        {"string set without its second zero", {1, 5, 0, 0, 1, 'A', 'B', 0}, 1, "AB"},
        {"string without any zero", {1, 5, 0, 0, 1, 'A', 'B'}, 1, "AB"},
        {"formatted length past the end", {1, 0x40, 0, 0, 1, 'A'}, 1, ""},
        {"fewer than 4 bytes left", concat({smbiosStructure(1, 0, {1}, {"Q"}), {2, 4}}), 1, "Q"},
        {"zero length keeps the header", {1, 0, 0, 0, 0, 0, 2, 4, 0, 0, 0, 0}, 2, ""},
        {"empty table", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t count = 0;
        std::string last;
        for (auto s = structureAt(c.table, 0); s; s = nextStructure(c.table, *s)) {
            ++count;
            // No structure may reach past the table, even when its string set lacks closing zeros
            // or its length points past the end.
            EXPECT_LE(s->offset() + s->size(), c.table.size());
            last = s->string(1);
        }
        EXPECT_EQ(count, c.structures);
        EXPECT_EQ(last, c.lastString);
    }
}

TEST(SmbiosStructure, ChassisTypeNames) {
    struct Case {
        std::uint8_t value;
        const char* name;
    };
    // The low seven bits choose the name: 97h reads like 17h and 80h like 00h, and values outside
    // 01h–18h give "Unknown".
    const Case cases[] = {
        {0x01, "Other"},
        {0x02, "Unknown"},
        {0x09, "LapTop"},
        {0x0F, "Space-saving"},
        {0x13, "SubChassis"},
        {0x17, "Rack Mount Chassis"},
        {0x97, "Rack Mount Chassis"},
        {0x18, "Sealed-case PC"},
        {0x00, "Unknown"},
        {0x19, "Unknown"},
        {0x7F, "Unknown"},
        {0x80, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        EXPECT_EQ(chassisTypeName(c.value), c.name);
    }
}

} // namespace
} // namespace pellam
