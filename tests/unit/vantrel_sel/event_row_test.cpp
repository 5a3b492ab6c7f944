// Time stamps, sensor and generator texts, whole decoded rows and raw rows.
#include "records.h"
#include "shipped_strings.h"

namespace vantrel::test {
namespace {

// The all-ones stamp and stamps up to 0x20000000 get fixed class texts; above that a stamp is a
// clock time, printed month/day/year.
TEST(EventRow, TimeStampClasses) {
    ShippedStrings strings;
    const struct {
        std::uint32_t stamp;
        const char* text;
    } cases[] = {
        {0xFFFFFFFF, "Not specified"},       {0x00000000, "Before clock set"},
        {0x20000000, "Before clock set"},    {0x20000001, "01/05/1987 18:48:33"},
        {0x47000000, "09/30/2007 19:58:56"}, {0x4B3C2A10, "12/31/2009 04:35:28"},
        {0xFFFFFFFE, "02/07/2106 06:28:14"},
    };
    // The largest stamp short of all ones still formats, so the stamp is handled as an unsigned
    // 32-bit count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(narrow(formatTimeStamp(strings.ui, c.stamp)), c.text);
    }
}

// Sensor types 0x0F and 0x28 to 0x2C are named only for event message revision 04h. Revision 03h
// calls 0x0F "POST Error" and treats 0x28 upward as reserved, and 0xC0 upward is OEM in both
// revisions.
TEST(EventRow, SensorTextByRevision) {
    ShippedStrings strings;
    const struct {
        std::uint8_t type;
        std::uint8_t rev;
        const char* text;
    } cases[] = {
        {0x00, 0x04, "Reserved #10h"},
        {0x01, 0x03, "Temperature #10h"},
        {0x0E, 0x04, "POST Memory Resize #10h"},
        {0x0F, 0x03, "POST Error #10h"},
        {0x0F, 0x04, "System Firmware Progress #10h"},
        {0x27, 0x03, "LAN #10h"},
        {0x28, 0x03, "Reserved Sensor Type #10h"},
        {0x29, 0x03, "Reserved Sensor Type #10h"},
        {0x28, 0x04, "Management Subsystem Health #10h"},
        {0x29, 0x04, "Battery #10h"},
        {0x2A, 0x04, "Session Audit #10h"},
        {0x2C, 0x04, "FRU State #10h"},
        {0x2D, 0x04, "Reserved Sensor Type #10h"},
        {0x2A, 0x03, "Reserved Sensor Type #10h"},
        {0xBF, 0x03, "Reserved Sensor Type #10h"},
        {0xC0, 0x04, "OEM Sensor Type #10h"},
        {0xFF, 0x03, "OEM Sensor Type #10h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.type) << "/" << int(c.rev));
        EXPECT_EQ(narrow(sensorText(strings.ui, event({.sensorType = c.type, .evmRev = c.rev}))),
                  c.text);
    }
}

// The generator's low byte picks the kind. Odd values are software: 0x01 BIOS, 0x21 SMI handler,
// 0x41 system management, 0x61 OEM, 0x81 to 0xFF remote console. Even values are controllers,
// whose texts show the high byte as the LUN/channel byte. Only revision 04h adds the channel, the
// high nibble of the high byte, so 0x30C0 gives channel 3.
TEST(EventRow, GeneratorTextByKind) {
    ShippedStrings strings;
    const struct {
        std::uint16_t generator;
        std::uint8_t rev;
        const char* text;
    } cases[] = {
        {0x0020, 0x04, "BMC (LUN/channel byte 00h), channel 0"},
        {0x0020, 0x03, "BMC (LUN/channel byte 00h)"},
        {0x0001, 0x04, "BIOS, channel 0"},
        {0x0001, 0x03, "BIOS"},
        {0x0021, 0x03, "SMI handler"},
        {0x1241, 0x04, "System management software, channel 1"},
        {0x0061, 0x03, "OEM software"},
        {0x0081, 0x03, "Remote console software"},
        {0x00FF, 0x03, "Remote console software"},
        {0x0022, 0x03, "Second management controller (LUN/channel byte 00h)"},
        {0x0028, 0x03, "Satellite controller 28h (LUN/channel byte 00h)"},
        {0x30C0, 0x04, "Hot-swap controller C0h (LUN/channel byte 30h), channel 3"},
        {0x01C2, 0x03, "Hot-swap controller C2h (LUN/channel byte 01h)"},
        {0x00C8, 0x03, "Hot-swap controller C8h (LUN/channel byte 00h)"},
        {0x0024, 0x04, "Unknown generator, channel 0"},
        {0xF0B0, 0x03, "Unknown generator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generator);
        EXPECT_EQ(
            narrow(generatorText(strings.ui, event({.evmRev = c.rev, .generator = c.generator}))),
            c.text);
    }
}

// Narrows the whole table line of a decoded row for comparison.
std::string line(const DecodedRow& row) {
    return narrow(row.line);
}

TEST(EventRow, DecodedRowsOfEachRecordKind) {
    ShippedStrings strings;
    const SmbiosNames names = fixedNames({}, {});
    const DecodeContext context{strings.ui, names};
    // Each column takes its width plus one cell, and text is padded or cut to that field, so
    // "1000" fills the 3-wide number column and its spare cell.
    const std::array<std::int32_t, kDecodedColumns> widths{3, 19, 16, 24, 8};
    const Ev system{.sensorType = 0x07, .ed1 = 0x01, .generator = 0x0020, .time = 0x47000000};
    const DecodedRow event = renderDecodedRow(context, bytes(system), 7, widths);
    // columns keeps the whole description; only the line cuts it to its field.
    EXPECT_EQ(narrow(event.columns[3]), "Thermal trip - asserted");
    EXPECT_EQ(line(event), "7   09/30/2007 19:58:56 Processor #10h   Thermal trip - asserted  "
                           "BMC (LUN/");
    // For the type C1h record, time bytes 10 2A 3C 4B are read little-endian as 0x4B3C2A10, and
    // manufacturer bytes 57 01 00 as 000157h.
    const SelRecordBytes stamped{0x05, 0x00, 0xC1, 0x10, 0x2A, 0x3C, 0x4B, 0x57,
                                 0x01, 0x00, 1,    2,    3,    4,    5,    6};
    const DecodedRow oem1 = renderDecodedRow(context, stamped, 12, widths);
    EXPECT_EQ(narrow(oem1.columns[3]), "OEM record, type C1h, manufacturer 000157h");
    EXPECT_EQ(line(oem1),
              "12  12/31/2009 04:35:28 N/A              OEM record, type C1h, manN/A      ");
    // Type E5h has no time stamp, so its time column also shows N/A.
    const SelRecordBytes plain{0x06, 0x00, 0xE5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const DecodedRow oem2 = renderDecodedRow(context, plain, 1000, widths);
    EXPECT_EQ(line(oem2),
              "1000N/A                 N/A              OEM record, type E5h     N/A      ");
}

TEST(EventRow, SeparatorsStandAtTheColumnBoundaries) {
    const std::array<std::int32_t, kDecodedColumns> widths{3, 5, 2, 4, 2};
    // Five fields of width plus one cell make 21 characters.
    std::u16string row(3 + 5 + 2 + 4 + 2 + 5, u'x');
    placeColumnSeparators(row, widths);
    // Separators take the spare cell of every field but the last: positions 3, 9, 12 and 17.
    std::u16string expected = u"xxx|xxxxx|xx|xxxx|xxx";
    for (auto& c : expected)
        if (c == u'|')
            c = kColumnSeparator;
    EXPECT_EQ(row, expected);
}

TEST(EventRow, RawRowsOfEachRecordType) {
    ShippedStrings strings;
    const Ev system{.sensorType = 0x0C,
                    .dirType = 0x6F,
                    .ed1 = 0xA1,
                    .ed2 = 0x42,
                    .ed3 = 0xFF,
                    .generator = 0x0020,
                    .sensorNumber = 0x60,
                    .time = 0x4B3C2A10,
                    .id = 0x1234};
    // A system record lists its fields in stored byte order, so id 0x1234 shows as 34 12. Its row
    // has no trailing space, unlike the OEM rows, where each byte is followed by one.
    EXPECT_EQ(narrow(renderRawRow(strings.ui, bytes(system))),
              "ID: 34 12 Type: 02 Time: 10 2A 3C 4B Gen: 20 00 Rev: 04 SType: 0C SNum: 60 "
              "Dir/EvType: 6F Data: A1 42 FF");
    const SelRecordBytes stamped{0x05, 0x00, 0xC1, 0x10, 0x2A, 0x3C, 0x4B, 0x57,
                                 0x01, 0x00, 1,    2,    3,    4,    5,    6};
    EXPECT_EQ(narrow(renderRawRow(strings.ui, stamped)),
              "ID: 05 00 Type: C1 Time: 10 2A 3C 4B Mfg: 57 01 00 OEM: 01 02 03 04 05 06 ");
    const SelRecordBytes plain{0x06, 0x00, 0xE5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(narrow(renderRawRow(strings.ui, plain)),
              "ID: 06 00 Type: E5 OEM: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D ");
    // Type 10h is neither a system record nor an OEM record, so all 16 bytes are dumped.
    const SelRecordBytes unknown{0x07, 0x00, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(narrow(renderRawRow(strings.ui, unknown)),
              "Bytes: 07 00 10 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D ");
}

} // namespace
} // namespace vantrel::test
