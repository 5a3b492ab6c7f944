/*
 * Tests the rebuild of a FRU chassis, board or product info area from a file image, a field list
 * and value sources, checking the result byte by byte. RebuildRig loads one raw area into a file
 * image, extracts its fields, builds the field list for that kind and fixes the clock. Each test
 * then sets field values with set(), calls rebuild() and compares raw() or the returned ErrorCode.
 * The cases cover kept and replaced fields, refused values, length limits, trimming of custom
 * fields, the board's manufacturing date and fields of the non-ASCII types.
 */
#include "fru/area_rebuild.h"
#include "fru/field_value.h"
#include "fru_images.h"
#include "fru_rig.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;

// A file image holding one raw area, its fields extracted as the loader
// does, and a field list for it.
struct RebuildRig : test::FruRig {
    // The area's fields are extracted from raw before the field list is built, so the rebuild sees
    // the file as the loader would leave it. A failed extraction fails the test during
    // construction.
    RebuildRig(InfoAreaKind kind, const Bytes& raw, FieldListKind listKind) : kind(kind) {
        InfoArea& area = file.area(kind);
        std::copy(raw.begin(), raw.end(), area.raw.begin());
        file.areaLength(kind) = static_cast<std::uint16_t>(raw.size());
        EXPECT_TRUE(extractAreaFields(area, raw.size(), false));
        fields = BuildFieldList(listKind, false);
        clock.now = test::civilTime(1996, 1, 2, 0, 0); // 1440 minutes: A0h 05h 00h
    }
    // Builds a resolver that sends every field through ResolveFieldValue with this rig's sources.
    // It then hands that resolver, the clock in FRU minutes, and the rig's images and flags to the
    // rebuild for the area's kind.
    ErrorCode rebuild() {
        const FieldResolver resolve = [this](FruField& node, const FieldSlot& fileField,
                                             const FieldSlot& deviceField, EncodedValue& out) {
            return ResolveFieldValue(sources, node, fileField, deviceField, out);
        };
        AreaRebuild r{.resolve = resolve,
                      .clockMinutes = fruClockMinutes(clock.now),
                      .file = file,
                      .device = device,
                      .deviceRead = deviceRead,
                      .fields = &fields,
                      .keepFileDate = keepFileDate,
                      .value = value};
        // Product is the default, so any kind other than chassis or board is rebuilt as a product
        // area.
        switch (kind) {
        case InfoAreaKind::Chassis:
            return RebuildChassisArea(r);
        case InfoAreaKind::Board:
            return RebuildBoardArea(r);
        default:
            return RebuildProductArea(r);
        }
    }
    // Reads the area back only up to the length recorded in the image.
    Bytes raw() const {
        const InfoArea& area = file.area(kind);
        return Bytes(area.raw.begin(), area.raw.begin() + file.areaLength(kind));
    }
    // Every set is expected to succeed, so a refused value shows up as a test failure here rather
    // than as a result of rebuild().
    void set(std::string_view code, std::string_view value) {
        EXPECT_EQ(SetFieldValue(fields, code, value, false), ErrorCode::kSuccess);
    }

    InfoAreaKind kind;
    FruImage file;
    FruImage device;
    bool deviceRead = false;
    bool keepFileDate = false;
    FruFieldList fields;
    FieldSources sources{console, false};
    EncodedValue value;
};

// A chassis area two 8-byte units long, with chassis type 17h, followed by the part number PN1 and
// the serial number SN.
const Bytes kChassis = test::infoArea(2, {0x17}, {test::asciiField("PN1"), test::asciiField("SN")});

TEST(RebuildChassisArea, FieldsByteForByte) {
    RebuildRig rig(InfoAreaKind::Chassis, kChassis, FieldListKind::Chassis);
    rig.set("CT", "@DEF");
    rig.set("P#", "@DEF");
    rig.set("S#", "SER-9");
    ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
    // Checked by hand: the sum of the first 15 bytes is 482h, so the
    // checksum is 100h - 82h = 7Eh.
    EXPECT_EQ(rig.raw(), (Bytes{0x01, 0x02, 0x17, 0xC3, 'P', 'N', '1', 0xC5, 'S', 'E', 'R', '-',
                                '9', 0xC1, 0x00, 0x7E}));
    EXPECT_EQ(rig.file.chassis.checksum, 0x7E);
}

// With file values only, the value given for S# is not used and the area comes back exactly as the
// file had it.
TEST(RebuildChassisArea, FileValuesOnlyGivesTheFileBack) {
    RebuildRig rig(InfoAreaKind::Chassis, kChassis, FieldListKind::Chassis);
    rig.sources.fileValuesOnly = true;
    rig.set("S#", "ignored");
    ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
    EXPECT_EQ(rig.raw(), kChassis);
}

TEST(RebuildChassisArea, FaultsByCode) {
    struct Case {
        std::string name;
        std::string code, value;
        ErrorCode result;
    };
    // Env variable ONE holds "1", so "@ENV:ASCII:ONE" resolves to a one-byte field and is refused
    // with a code of its own, not the literal's. SERIAL-NUMBER needs 14 bytes with its type/length
    // byte. Together with the 3-byte header, the 4-byte PN1 field, the end marker and the
    // checksum, that makes 23 bytes, past the area's 16.
    const std::vector<Case> cases = {
        {"chassis type out of range", "CT", "19", ErrorCode::kInvalidChassisType},
        {"field of one byte", "S#", "@ENV:ASCII:ONE", ErrorCode::kEnvVarLength},
        {"literal of one byte", "S#", "X", ErrorCode::kFieldLengthOne},
        {"fields larger than the area", "S#", "SERIAL-NUMBER", ErrorCode::kChassisDataTooLarge},
        {"source syntax", "S#", "@ENV", ErrorCode::kBadAtString},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildRig rig(InfoAreaKind::Chassis, kChassis, FieldListKind::Chassis);
        rig.env.set("ONE", "1");
        rig.set("CT", "@DEF");
        rig.set("P#", "@DEF");
        rig.set(c.code, c.value);
        EXPECT_EQ(rig.rebuild(), c.result);
    }
}

TEST(RebuildChassisArea, LengthByteBeyondTheAreaIsRefused) {
    Bytes raw = kChassis;
    // The length byte now claims far more than the 16 bytes copied in, and this is refused even
    // when only file values are used.
    raw[1] = 0x21; // 264 bytes
    RebuildRig rig(InfoAreaKind::Chassis, raw, FieldListKind::Chassis);
    rig.sources.fileValuesOnly = true;
    EXPECT_EQ(rig.rebuild(), ErrorCode::kChassisLengthInFile);
}

// The chassis area keeps at most nine custom fields. Of the eleven two-letter fields "aa" to "kk",
// "ii" is the last one kept.
TEST(RebuildChassisArea, ElevenCustomFieldsBecomeNine) {
    std::vector<Bytes> fields = {test::asciiField("PN1"), test::asciiField("SN")};
    for (char c = 'a'; c < 'a' + 11; ++c)
        fields.push_back(test::asciiField(std::string(2, c)));
    const Bytes raw = test::infoArea(6, {0x17}, fields);
    RebuildRig rig(InfoAreaKind::Chassis, raw, FieldListKind::Chassis);
    rig.sources.fileValuesOnly = true;
    ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
    const Bytes out = rig.raw();
    // Header 3 bytes, PN1 and SN fields (4 + 3), nine customs of 3 bytes.
    const std::size_t end = 3 + 4 + 3 + 9 * 3;
    EXPECT_EQ(out[end - 3], 0xC2);
    EXPECT_EQ(out[end - 1], 'i');
    EXPECT_EQ(out[end], 0xC1);
    EXPECT_EQ(out[end + 1], 0x00);
    EXPECT_TRUE(sumsToZero(out));
}

// The board's three date bytes after the header come from the device when it was read and its date
// is not all zero, and from the clock otherwise. With keepFileDate they come from the file
// instead.
TEST(RebuildBoardArea, ManufacturingDateRules) {
    const Bytes raw = test::infoArea(3, {0x19, 0x11, 0x22, 0x33},
                                     {test::asciiField("Maker"), test::asciiField("Board")});
    struct Case {
        std::string name;
        bool deviceRead;
        Bytes deviceDate;
        bool keepFileDate;
        Bytes date;
    };
    const std::vector<Case> cases = {
        {"the device's date stays", true, {0x01, 0x02, 0x03}, false, {0x01, 0x02, 0x03}},
        {"a device without a date gets the time", true, {0, 0, 0}, false, {0xA0, 0x05, 0x00}},
        {"an unread device gets the time", false, {0x01, 0x02, 0x03}, false, {0xA0, 0x05, 0x00}},
        {"/MD keeps the file's date", true, {0x01, 0x02, 0x03}, true, {0x11, 0x22, 0x33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildRig rig(InfoAreaKind::Board, raw, FieldListKind::Board);
        rig.sources.fileValuesOnly = true;
        rig.deviceRead = c.deviceRead;
        rig.keepFileDate = c.keepFileDate;
        // The device date goes at the same offset 3 as in the file's area, right after the 3
        // header bytes.
        std::copy(c.deviceDate.begin(), c.deviceDate.end(), rig.device.board.raw.begin() + 3);
        ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
        const Bytes out = rig.raw();
        EXPECT_EQ(Bytes(out.begin() + 3, out.begin() + 6), c.date);
        EXPECT_EQ(Bytes(out.begin() + 6, out.begin() + 12), (Bytes{0xC5, 'M', 'a', 'k', 'e', 'r'}));
        EXPECT_TRUE(sumsToZero(out));
    }
}

// A 19-character manufacturer cannot fit a 16-byte board area, so the rebuild refuses it.
TEST(RebuildBoardArea, OverflowIs48) {
    const Bytes raw = test::infoArea(2, {0x19, 0, 0, 0}, {test::asciiField("MK")});
    RebuildRig rig(InfoAreaKind::Board, raw, FieldListKind::Board);
    rig.set("MN", "A-MUCH-LONGER-MAKER");
    EXPECT_EQ(rig.rebuild(), ErrorCode::kBoardDataTooLarge);
}

TEST(RebuildProductArea, EndsWhereTheFileEnds) {
    // Manufacturer, name and part number, then the end marker: fields the
    // script leaves alone are not added, and the area still ends there.
    const Bytes raw = test::infoArea(
        3, {0x19}, {test::asciiField("M1"), test::asciiField("N1"), test::asciiField("P1")});
    RebuildRig rig(InfoAreaKind::Product, raw, FieldListKind::Product);
    rig.set("MN", "@DEF");
    rig.set("PN", "NEW");
    rig.set("P#", "@DEF");
    ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
    // The expected image is the same 3-unit area with only the name replaced, "N1" by "NEW".
    EXPECT_EQ(rig.raw(), test::infoArea(3, {0x19},
                                        {test::asciiField("M1"), test::asciiField("NEW"),
                                         test::asciiField("P1")}));
}

// A value given for a field the file's area does not have would be lost
// without a word: it is refused with 97, whatever the value.
TEST(RebuildArea, AValueForAFieldTheFileLacksIs97) {
    struct Case {
        const char* name;
        InfoAreaKind kind;
        FieldListKind list;
        Bytes raw;
        const char* code;
        ErrorCode result;
    };
    const Bytes product = test::infoArea(
        3, {0x19}, {test::asciiField("M1"), test::asciiField("N1"), test::asciiField("P1")});
    const Bytes oneCustom = test::infoArea(
        3, {0x17}, {test::asciiField("PN1"), test::asciiField("SN"), test::asciiField("C1")});
    const Case cases[] = {
        {"version past the product's end", InfoAreaKind::Product, FieldListKind::Product, product,
         "PV", ErrorCode::kInvalidFruField},
        {"custom field 1 of none", InfoAreaKind::Chassis, FieldListKind::Chassis, kChassis, "AM1",
         ErrorCode::kInvalidFruField},
        {"custom field 2 of one", InfoAreaKind::Chassis, FieldListKind::Chassis, oneCustom, "AM2",
         ErrorCode::kInvalidFruField},
        {"custom field 1 of one", InfoAreaKind::Chassis, FieldListKind::Chassis, oneCustom, "AM1",
         ErrorCode::kSuccess},
    };
    for (const Case& c : cases) {
        // Each case runs twice, once for each value, each time with a fresh rig.
        for (const char* value : {"@DEF", "V2"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + value);
            RebuildRig rig(c.kind, c.raw, c.list);
            const bool chassis = c.kind == InfoAreaKind::Chassis;
            // Every other field the area has is set to its default first, so only c.code decides
            // the result. In the oneCustom cases, AM1 is then set again when it is the code under
            // test.
            for (const char* kept : chassis ? std::vector<const char*>{"CT", "P#", "S#", "AM1"}
                                            : std::vector<const char*>{"MN", "PN", "P#"})
                rig.set(kept, "@DEF");
            rig.set(c.code, value);
            EXPECT_EQ(rig.rebuild(), c.result);
        }
    }
}

// Only an 8-bit ASCII field of one byte would read as the end marker (C1h);
// one byte of BCD plus (41h), 6-bit ASCII (81h) or binary (01h) is a field
// like any other and comes back as the file has it.
TEST(RebuildArea, OneByteFieldsOtherThan8BitAsciiAreKept) {
    struct Case {
        const char* name;
        Bytes field;
    };
    const Case cases[] = {
        {"BCD plus", {0x41, 0x12}},
        {"6-bit ASCII", {0x81, 0x21}},
        {"binary", {0x01, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one-byte field takes the part number's place, ahead of SN.
        const Bytes raw = test::infoArea(2, {0x17}, {c.field, test::asciiField("SN")});
        RebuildRig rig(InfoAreaKind::Chassis, raw, FieldListKind::Chassis);
        rig.set("CT", "@DEF");
        rig.set("P#", "@DEF");
        rig.set("S#", "@DEF");
        ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
        EXPECT_EQ(rig.raw(), raw);
    }
    // (A literal of one character is 8-bit ASCII and still refused: see
    // FaultsByCode.)
}

TEST(RebuildProductArea, SixBitAndBcdSourcesKeepTheirTypes) {
    const Bytes raw = test::infoArea(
        4, {0x19}, {test::asciiField("M1"), test::asciiField("N1"), test::asciiField("P1")});
    RebuildRig rig(InfoAreaKind::Product, raw, FieldListKind::Product);
    rig.env.set("NAME", "TW9K");
    rig.env.set("PART", "1234");
    rig.set("MN", "@DEF");
    // ENV sources name their type, so the name goes in as 6-bit ASCII and the part number as BCD
    // plus.
    rig.set("PN", "@ENV:ASCII6:NAME");
    rig.set("P#", "@ENV:BCD:PART");
    ASSERT_EQ(rig.rebuild(), ErrorCode::kSuccess);
    const Bytes out = rig.raw();
    // From offset 6, after the 3-byte header and the 3-byte M1 field, come type/length byte 85h
    // (6-bit ASCII, five bytes) for TW9K, then 42h (BCD plus, two bytes) for 1234, then the end
    // marker.
    EXPECT_EQ(Bytes(out.begin() + 6, out.begin() + 12), (Bytes{0x85, 0xD3, 0x76, 0x6B, 0, 0}));
    EXPECT_EQ(Bytes(out.begin() + 12, out.begin() + 16), (Bytes{0x42, 0x12, 0x34, 0xC1}));
}

} // namespace
} // namespace pellam
