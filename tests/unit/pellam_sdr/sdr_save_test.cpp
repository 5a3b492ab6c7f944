// Saving the repository as an SDR description file.
#include "../pellam_input/fake_platform.h"
#include "sdr/sdr_display.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellam::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the raw bytes into the record's byte array and takes the type from byte 3. The length is
// the whole byte count including the 5-byte header, not the body length held in byte 4. `bytes`
// needs at least four bytes, since byte 3 is read unchecked.
SdrRecord recordOf(const Bytes& bytes) {
    SdrRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    record.type = bytes[3];
    record.recordLength = static_cast<std::uint16_t>(bytes.size());
    return record;
}

// A record: ID (LS byte first), version 51h, type, the body length, then
// `fields` followed by the text.
SdrRecord makeRecord(std::uint16_t id, std::uint8_t type, Bytes fields, std::string_view text) {
    // The length byte starts as 0 and is set once the body is known. For example, makeRecord(5,
    // 0xC0, {}, "BIOS1.05") gives 5 + 8 = 13 bytes with byte 4 = 08h, which the expected file
    // shows as _REC_LEN 000D and Record Length 08.
    Bytes bytes{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0x51,
                type, 0};
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes[4] = static_cast<std::uint8_t>(bytes.size() - 5);
    return recordOf(bytes);
}

// Field bytes first + 5 ... first + 5 + count - 1 go at offsets 5 onwards,
// then the type/length byte.
Bytes fields(std::uint8_t first, std::size_t count, std::uint8_t typeLength) {
    // With `first` 0, each byte equals its own offset in the record, so the expected hex lines
    // show which offset each named field reads. fields(0x00, 42, 0xC0) gives 05h..2Eh and then
    // C0h. fields(0x40, 21, 0xC5) gives 45h..59h and then C5h. Values wrap modulo 256.
    Bytes out;
    for (std::size_t i = 5; i < 5 + count; ++i)
        out.push_back(static_cast<std::uint8_t>(first + i));
    out.push_back(typeLength);
    return out;
}

// The five records of the whole-file case: a full sensor with an empty ID
// string, a compact sensor, a device locator, a type 12h record and an OEM
// record whose text ends in a version.
SdrRecordList fiveRecords() {
    // Record sizes are 5 + 43 = 48 (30h), 5 + 22 + 5 = 32 (20h), 5 + 11 + 12 = 28 (1Ch), 5 + 11 =
    // 16 (10h) and 5 + 8 = 13 (0Dh). These match the _REC_LEN lines of kFiveRecordsBody.
    return {
        makeRecord(1, 0x01, fields(0x00, 42, 0xC0), ""),
        makeRecord(2, 0x02, fields(0x40, 21, 0xC5), "Fan 1"),
        makeRecord(3, 0x10, fields(0x60, 10, 0xCC), "DS1624S Temp"),
        makeRecord(4, 0x12, Bytes(11, 0x33), ""),
        makeRecord(5, 0xC0, {}, "BIOS1.05"),
    };
}

std::string repeated(std::string_view line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

// Each record opens with a blank line, its type and its total size in four hex digits. The record
// ID follows as its two bytes in stored order, so ID 1 reads 0100. Two-byte fields share one line.
// The type 12h body has no named fields, so it goes one byte per '#'-marked line. Text goes in
// quotes, and an empty ID string shows as ''. The closing parenthesis ends the repository block
// opened in header().
const std::string kFiveRecordsBody = "\n_SDR_TYPE\t01\n"
                                     "_REC_LEN\t0030\n"
                                     "\t0100\t\t// Record ID\n"
                                     "\t51\t\t// SDR Version\n"
                                     "\t01\t\t// Record Type\n"
                                     "\t2B\t\t// Record Length\n"
                                     "\t05\t\t// Sensor Owner ID\n"
                                     "\t06\t\t// Sensor Owner LUN\n"
                                     "\t07\t\t// Sensor Number\n"
                                     "\t0809\t\t// Sensor Owner Confirmation\n"
                                     "\t0A\t\t// Sensor Module FRU Inventory Device Owner ID\n"
                                     "\t0B\t\t// Sensor Initialization\n"
                                     "\t0C\t\t// Sensor Capabilities\n"
                                     "\t0D\t\t// Sensor Type\n"
                                     "\t0E\t\t// Event / Reading Base Type\n"
                                     "\t0F10\t\t// Event Trigger Mask\n"
                                     "\t1112\t\t// Event Reading Masks\n"
                                     "\t13\t\t// Sensor Units 1\n"
                                     "\t14\t\t// Sensor Units 2 - Base Unit\n"
                                     "\t15\t\t// Sensor Units 3 - Modifier Unit\n"
                                     "\t16\t\t// Linearization\n"
                                     "\t17\t\t// M\n"
                                     "\t18\t\t// M, Tolerance\n"
                                     "\t19\t\t// B\n"
                                     "\t1A\t\t// B, Accuracy\n"
                                     "\t1B\t\t// Accuracy, Accuracy Exp\n"
                                     "\t1C\t\t// R exp, B exp\n"
                                     "\t1D\t\t// Analog Characteristic Flags\n"
                                     "\t1E\t\t// Nominal Reading\n"
                                     "\t1F\t\t// Normal Maximum\n"
                                     "\t20\t\t// Normal Minimum\n"
                                     "\t21\t\t// Sensor Maximum Reading\n"
                                     "\t22\t\t// Sensor Minimum Reading\n"
                                     "\t23\t\t// Readable Threshold Mask\n"
                                     "\t24\t\t// Settable Threshold Mask\n"
                                     "\t25\t\t// Upper Non-Recoverable\n"
                                     "\t26\t\t// Upper Critical\n"
                                     "\t27\t\t// Upper Non-Critical\n"
                                     "\t28\t\t// Lower Non-Recoverable\n"
                                     "\t29\t\t// Lower Critical\n"
                                     "\t2A\t\t// Lower Non-Critical\n"
                                     "\t2B\t\t// Positive Hysterisis Value\n"
                                     "\t2C\t\t// Negative Hysterisis Value\n"
                                     "\t2D\t\t// OEM\n"
                                     "\t2E\t\t// Entity ID\n"
                                     "\tC0\t\t// Type/Length Code\n"
                                     "\t''\n"
                                     "\n_SDR_TYPE\t02\n"
                                     "_REC_LEN\t0020\n"
                                     "\t0200\t\t// Record ID\n"
                                     "\t51\t\t// SDR Version\n"
                                     "\t02\t\t// Record Type\n"
                                     "\t1B\t\t// Record Length\n"
                                     "\t45\t\t// Sensor Owner ID\n"
                                     "\t46\t\t// Sensor Owner LUN\n"
                                     "\t47\t\t// Sensor Number\n"
                                     "\t4849\t\t// Sensor Owner Confirmation\n"
                                     "\t4A\t\t// Sensor Module FRU Inventory Device Owner ID\n"
                                     "\t4B\t\t// Sensor Initialization\n"
                                     "\t4C\t\t// Sensor Capabilities\n"
                                     "\t4D4E\t\t// Sensor Record Sharing\n"
                                     "\t4F\t\t// Sensor Type\n"
                                     "\t50\t\t// Event Trigger Base\n"
                                     "\t5152\t\t// Event Trigger Mask\n"
                                     "\t5354\t\t// Event Reading Masks\n"
                                     "\t55\t\t// Sensor Units 1\n"
                                     "\t56\t\t// Sensor Units 2 - Base Unit\n"
                                     "\t57\t\t// Sensor Units 3 - Modifier Unit\n"
                                     "\t58\t\t// OEM\n"
                                     "\t59\t\t// Entity ID\n"
                                     "\tC5\t\t// Type/Length Code\n"
                                     "\t'Fan 1'\n"
                                     "\n_SDR_TYPE\t10\n"
                                     "_REC_LEN\t001C\n"
                                     "\t0300\t\t// Record ID\n"
                                     "\t51\t\t// SDR Version\n"
                                     "\t10\t\t// Record Type\n"
                                     "\t17\t\t// Record Length\n"
                                     "\t65\t\t// Device Slave Address\n"
                                     "\t66\t\t// IPMB ID\n"
                                     "\t67\t\t// Address Span\n"
                                     "\t6869\t\t// Device Confirmation\n"
                                     "\t6A\t\t// Device Type\n"
                                     "\t6B\t\t// Device Type Modifier\n"
                                     "\t6C\t\t// Device Location\n"
                                     "\t6D\t\t// Optional Command Support\n"
                                     "\t6E\t\t// OEM\n"
                                     "\tCC\t\t// Type/Length Code\n"
                                     "\t'DS1624S Temp'\n"
                                     "\n_SDR_TYPE\t12\n"
                                     "_REC_LEN\t0010\n"
                                     "\t0400\t\t// Record ID\n"
                                     "\t51\t\t// SDR Version\n"
                                     "\t12\t\t// Record Type\n"
                                     "\t0B\t\t// Record Length\n" +
                                     repeated("\t33#\t\t// Record Data\n", 11) +
                                     "\n_SDR_TYPE\tC0\n"
                                     "_REC_LEN\t000D\n"
                                     "\t0500\t\t// Record ID\n"
                                     "\t51\t\t// SDR Version\n"
                                     "\tC0\t\t// Record Type\n"
                                     "\t08\t\t// Record Length\n"
                                     "\t'BIOS1.05'\n"
                                     ")  // End of SDR File\n";

// Line ends as the text-mode save file holds them.
std::string crlf(std::string_view text) {
    // Puts a CR before every LF. SaveRig::save compares the raw file against this, so every LF
    // must come with its CR.
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Only the version, format and IPMI values vary between saves. The opening "_SDR (" is closed by
// the ") // End of SDR File" line at the end of every expected text.
std::string header(std::string_view version, std::string_view format, std::string_view ipmi) {
    return "_LF_NAME       'SDR, ATE Version'\n_LF_VERSION    '" + std::string(version) +
           "'\n_LF_FMT_VER    '" + std::string(format) + "'\n_IPMI_VERSION  '" + std::string(ipmi) +
           "'\n\n_SDR (\n";
}

// These fixed device lines follow _START_ADDR and _DATA_LEN in every saved file.
const std::string kDevice = "_NVS_TYPE      'IMBDEVICE'\n_DEV_BUS       FF\n_DEV_ADDRESS   20\n";

// The header depends on rig.run, so tests set its flags before calling save.
struct SaveRig {
    Rig rig;
    // The saved file's text with LF line ends; empty when saving failed.
    std::string save(const SdrRecordList& records) {
        platform::OpenResult file =
            rig.dos.open("OUT.SDR", platform::FileMode::Write, platform::Translation::Text);
        EXPECT_TRUE(file.file);
        // The file is closed before its contents are read, and the close is checked even when
        // saving failed.
        const bool ok = saveSdrAsText(rig.run, records, *file.file);
        EXPECT_TRUE(file.file->close());
        if (!ok)
            return {};
        const std::string raw = rig.dos.contents("OUT.SDR");
        std::string text;
        // Drops the CR of each CR LF pair and flags any CR standing alone. The comparison after
        // the loop then checks the converse: every LF had its CR.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
                continue;
            EXPECT_NE(raw[i], '\r') << "a carriage return without line feed at " << i;
            text += raw[i];
        }
        EXPECT_EQ(raw, crlf(text));
        return text;
    }
};

// The version 1.05 is the last four characters of the OEM record's text BIOS1.05. Format 1.40 and
// IPMI 0.90 come from the rig's default run state.
TEST(SdrSave, WritesEveryLayoutAndRewritesTheHeader) {
    SaveRig save;
    // The first record's bytes 0-1 give 0100h; the last (05h 00h, 13 bytes)
    // ends at 050Dh: 040Dh bytes of data.
    EXPECT_EQ(save.save(fiveRecords()), header("1.05", "1.40", "0.90") +
                                            "_START_ADDR    0100\n_DATA_LEN      040D\n" + kDevice +
                                            kFiveRecordsBody);
}

TEST(SdrSave, TheHeaderFollowsTheLastDescriptionFile) {
    struct Case {
        const char* name;
        bool format15;
        bool versionAccepted;
        bool newFormat;
        std::string identification;
    };
    const std::vector<Case> cases = {
        {"no description file read", false, false, false, header("0.10", "1.40", "0.90")},
        {"old format, new-format mode from detection", false, false, true,
         header("0.10", "1.40", "0.90")},
        {"format 1.5 with its version accepted", true, true, true, header("0.10", "1.50", "1.50")},
        {"format 1.5 in new-format mode", true, false, true, header("0.10", "1.50", "1.00")},
        {"format 1.5 without either", true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRig save;
        save.rig.run.bmc.fileFormat15 = c.format15;
        save.rig.run.bmc.fileVersionAccepted = c.versionAccepted;
        save.rig.run.bmc.newFormat = c.newFormat;
        // makeRecord stores 34h then 12h, and the saver reads byte 0 as the high byte, so both the
        // start address and the Record ID line show 3412. The record is 5 + 22 + 3 = 30 bytes.
        const SdrRecordList records = {makeRecord(0x1234, 0x02, fields(0x40, 21, 0xC3), "Fan")};
        // 3412h + 30 bytes - 3412h.
        const std::string expected = c.identification +
                                     "_START_ADDR    3412\n_DATA_LEN      001E\n" + kDevice +
                                     "\n_SDR_TYPE\t02\n_REC_LEN\t001E\n\t3412\t\t// Record ID\n";
        const std::string text = save.save(records);
        // Only the start and the end are compared; the compact sensor's middle lines are covered
        // by the whole-file test.
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        const std::string end = "\tC3\t\t// Type/Length Code\n\t'Fan'\n)  // End of SDR File\n";
        ASSERT_GE(text.size(), end.size());
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
    }
}

// The version is the last four characters of the last type C0h record's text, blank-filled on the
// right when shorter. It falls back to 0.10 when there is no OEM record, when the body is empty,
// when it holds non-text bytes, or when it holds an apostrophe.
TEST(SdrSave, TheVersionTextComesFromTheLastOemRecord) {
    struct Case {
        const char* name;
        SdrRecordList records;
        std::string version;
    };
    const Bytes binaryBody = {0x57, 0x01, 0x00, 0x12, 0x0A};
    const std::vector<Case> cases = {
        {"no OEM record", {makeRecord(1, 0x12, Bytes(4, 0), "")}, "0.10"},
        {"four characters", {makeRecord(1, 0xC0, {}, "V1.2")}, "V1.2"},
        {"longer text: its last four", {makeRecord(1, 0xC0, {}, "Board 2.10")}, "2.10"},
        {"shorter text: blank-filled", {makeRecord(1, 0xC0, {}, "v3")}, "v3  "},
        {"the last OEM record wins",
         {makeRecord(1, 0xC0, {}, "A1.00"), makeRecord(2, 0xC0, {}, "B2.00")},
         "2.00"},
        {"binary body ends in no text", {makeRecord(1, 0xC0, binaryBody, "")}, "0.10"},
        {"an apostrophe would break the header", {makeRecord(1, 0xC0, {}, "it's")}, "0.10"},
        {"empty body", {makeRecord(1, 0xC0, {}, "")}, "0.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRig save;
        const std::string text = save.save(c.records);
        const std::string expected = header(c.version, "1.40", "0.90") + "_START_ADDR    0100\n";
        // The rewritten header lines up with the rest of the file.
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        // The skipped 20 characters are "_DATA_LEN" (9), six blanks, four hex digits and the LF. A
        // version of any case still leaves the device lines at the same place.
        EXPECT_EQ(text.substr(expected.size() + 20, kDevice.size()), kDevice);
    }
}

// The data length is, modulo 10000h, the last ID read with byte 0 high, plus the last record's
// size, minus the first ID read the same way. Case 1: ID 0001h is stored 01h 00h, read as 0100h;
// 0100h + 16 - 0100h = 0010h. Case 2: 0300h + 20 - 0100h = 0214h.
TEST(SdrSave, TheDataLengthRunsFromTheFirstToTheEndOfTheLastRecord) {
    struct Case {
        std::uint16_t firstId;
        std::uint16_t lastId;
        std::size_t lastBytes;
        const char* dataLength;
    };
    // Bytes 0-1 read as one number with byte 0 high, all in 16 bits.
    const std::vector<Case> cases = {
        {0x0001, 0x0001, 16, "0010"},
        {0x0001, 0x0003, 20, "0214"},
        {0x0010, 0x0001, 16, "F110"}, // 0100h + 16 - 1000h
        {0x00FF, 0xFFFF, 64, "013F"}, // FFFFh + 64 wraps to 003Fh; minus FF00h
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataLength);
        SaveRig save;
        // The first record is always 5 + 11 = 16 bytes. A case with equal IDs keeps only that
        // record, so its lastBytes must be 16.
        SdrRecordList records = {makeRecord(c.firstId, 0x12, Bytes(11, 0), "")};
        if (c.lastId != c.firstId)
            records.push_back(makeRecord(c.lastId, 0x12, Bytes(c.lastBytes - 5, 0), ""));
        const std::string text = save.save(records);
        EXPECT_NE(text.find(std::string("\n_DATA_LEN      ") + c.dataLength + "\n"),
                  std::string::npos);
    }
}

// An empty list still gives the default header, a start address and length of 0000 and the closing
// line.
TEST(SdrSave, AnEmptyRepositoryGivesAFileWithoutRecords) {
    SaveRig save;
    EXPECT_EQ(save.save({}), header("0.10", "1.40", "0.90") +
                                 "_START_ADDR    0000\n_DATA_LEN      0000\n" + kDevice +
                                 ")  // End of SDR File\n");
}

// An ID string that cannot sit between quotes goes one '#'-marked hex line per byte, labelled ID
// String. No quoted line may appear anywhere in the file. In the last case the type/length byte
// D7h states all 23 bytes, yet they still go as hex because the text is longer than the loader
// takes.
TEST(SdrSave, AnIdStringQuotesCannotCarryIsWrittenAsHexData) {
    struct Case {
        const char* name;
        SdrRecord record;
        std::string idLines;
    };
    std::string twentyThreeLines;
    for (int i = 0; i < 23; ++i)
        twentyThreeLines += "\t78#\t\t// ID String\n";
    const std::vector<Case> cases = {
        {"apostrophe", makeRecord(1, 0x02, fields(0, 21, 0xC3), "A'B"),
         "\t41#\t\t// ID String\n\t27#\t\t// ID String\n\t42#\t\t// ID String\n"},
        {"control character and a last byte C0",
         makeRecord(1, 0x10, fields(0, 10, 0x02), std::string("\x01\xC0", 2)),
         "\t01#\t\t// ID String\n\tC0#\t\t// ID String\n"},
        {"binary OEM body", makeRecord(1, 0xC0, {0x57, 0x01, 0x00}, ""),
         "\t57#\t\t// ID String\n\t01#\t\t// ID String\n\t00#\t\t// ID String\n"},
        {"text longer than the loader takes",
         makeRecord(1, 0x10, fields(0, 10, 0xD7), std::string(23, 'x')), twentyThreeLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRig save;
        const std::string text = save.save({c.record});
        const std::string end = ")  // End of SDR File\n";
        // Without this check the subtraction in the next line would wrap, and substr would throw
        // instead of failing the test.
        ASSERT_GE(text.size(), end.size() + c.idLines.size());
        EXPECT_EQ(text.substr(text.size() - end.size() - c.idLines.size()), c.idLines + end);
        EXPECT_EQ(text.find("\t'"), std::string::npos);
    }
}

// The stated length in the type/length byte decides how many trailing bytes are the text. Bytes
// before them that no field names become Extra Byte lines. When fewer bytes follow than stated,
// all of them are the text.
TEST(SdrSave, TheIdStringIsWhatEndsTheRecord) {
    // Stated 2 bytes, 3 follow: the extra byte is a hex line of its own.
    SaveRig longer;
    // C2h states two bytes, but three follow: 'z' (7Ah) becomes an Extra Byte line and "AB" is the
    // text.
    const std::string extra = longer.save({makeRecord(1, 0x10, fields(0x60, 10, 0xC2), "zAB")});
    EXPECT_NE(extra.find("\tC2\t\t// Type/Length Code\n\t7A\t\t// Extra Byte\n\t'AB'\n"),
              std::string::npos);
    // Stated 10 bytes, 3 follow: the three are the text.
    SaveRig shorter;
    const std::string cut = shorter.save({makeRecord(1, 0x02, fields(0x40, 21, 0xCA), "abc")});
    EXPECT_NE(cut.find("\tCA\t\t// Type/Length Code\n\t'abc'\n)"), std::string::npos);
    // A full sensor record cut short before its type/length byte: every byte
    // a hex line, the names as far as they go, no text.
    SaveRig cutShort;
    // The body is bytes 05h..10h at offsets 5..16, then 00h at offset 17, so the record ends at 18
    // bytes. Event Trigger Mask takes offsets 15-16 as 0F10. Event Reading Masks gets only the
    // single byte at offset 17. The empty '' line follows because no type/length byte is left.
    const std::string partial = cutShort.save({makeRecord(1, 0x01, fields(0, 12, 0x00), "")});
    EXPECT_NE(partial.find("\t0E\t\t// Event / Reading Base Type\n\t0F10\t\t// Event Trigger Mask\n"
                           "\t00\t\t// Event Reading Masks\n\t''\n)"),
              std::string::npos);
}

} // namespace
} // namespace pellam::test
