// Reading SDR description files: syntax errors, record contents, selection.
#include "../pellam_on_sim/sim_rig.h"
#include "sdr/sdr_parser.h"
#include "sdr_files.h"

#include <gtest/gtest.h>

namespace pellam::test {
namespace {

struct Parsed {
    SdrParseResult result;
    SdrRecordList records;
};

// Each call builds a fresh server SimRig, writes the text to TEST.SDR on its fake disk, opens it
// through LibFunct and parses it with the given selection names; the repository header that is
// read is thrown away.
Parsed parse(std::string_view text, std::vector<std::string> names = {}) {
    SimRig rig("server");
    rig.dos.put("TEST.SDR", std::string(text));
    LibFunct lib(rig.run());
    FileRecord file;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions that return
    // void.
    EXPECT_EQ(lib.openInput("TEST.SDR", file, OpenMode::Read), ErrorCode::kSuccess);
    TokenReader tokens(file);
    Parsed parsed;
    RepositoryHeader header;
    parsed.result = parseSdrDescription(tokens, rig.run(), names, parsed.records, header);
    return parsed;
}

// Only the first recordLength bytes are taken, so the unused rest of the fixed byte array stays
// out of the comparisons.
Bytes stored(const SdrRecord& record) {
    return Bytes(record.bytes.begin(),
                 record.bytes.begin() + static_cast<std::ptrdiff_t>(record.recordLength));
}

// code is the file-level result; recordError and recordNumber name the failing record, counted
// from 1, so a bad type after one good record reports 2.
TEST(SdrParser, EachSyntaxErrorGivesItsCode) {
    struct Case {
        const char* name;
        std::string text;
        ErrorCode code;
        ErrorCode recordError;
        std::uint32_t recordNumber;
    };
    // An 8-byte record that parses cleanly, placed in front to move a failure to record 2 or 3.
    const std::string good = countingRecord(8);
    // Length 41h (65) is refused; a data token may not run past _REC_LEN; the quoted texts fail
    // even where one byte plus the text reaches the length, 24 for 'A' to 'W' and 58 for 57 x's; a
    // file with no ')' fails after one record with no record error.
    const std::vector<Case> cases = {
        {"no _SDR", kSdrFileHead + "_FRU (\n)\n", ErrorCode::kExpectedTableTag, ErrorCode::kSuccess,
         0},
        {"no parenthesis", kSdrFileHead + "_SDR _START_ADDR 0000\n", ErrorCode::kExpectedLeftParen,
         ErrorCode::kSuccess, 0},
        {"header out of order", kSdrFileHead + "_SDR ( _DATA_LEN 0800\n)\n",
         ErrorCode::kSelStartAddrFirst, ErrorCode::kSuccess, 0},
        {"wrong storage type",
         kSdrFileHead +
             "_SDR ( _START_ADDR 0000 _DATA_LEN 0800 _NVS_TYPE 'AT24C02' _DEV_BUS FF\n)\n",
         ErrorCode::kUnsupportedNvsType, ErrorCode::kSuccess, 0},
        {"identification block", "_LF_VERSION '1.00'\n", ErrorCode::kLfNameFirst,
         ErrorCode::kSuccess, 0},
        {"type not hex", sdrFile(good + "_SDR_TYPE XY _REC_LEN 01 00\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kHexAfterSdrType, 2},
        {"type of three digits", sdrFile("_SDR_TYPE 123 _REC_LEN 01 00\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kHexAfterSdrType, 1},
        {"tag without text", sdrFile("_SDR_TYPE 01 _SDR_TAG 12 _REC_LEN 01 00\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kTextAfterSdrTag, 1},
        {"no _REC_LEN", sdrFile("_SDR_TYPE 01 _SDR_TAG 'A' 00 00\n"), ErrorCode::kParsingSdrFile,
         ErrorCode::kRecLenAfterSdrTag, 1},
        {"length of five digits", sdrFile("_SDR_TYPE 01 _REC_LEN 00010 00\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kHexAfterRecLen, 1},
        {"length not hex", sdrFile("_SDR_TYPE 01 _REC_LEN 'A' 00\n"), ErrorCode::kParsingSdrFile,
         ErrorCode::kHexAfterRecLen, 1},
        {"length 65", sdrFile("_SDR_TYPE 01 _REC_LEN 41 00\n"), ErrorCode::kParsingSdrFile,
         ErrorCode::kSdrRecordLength, 1},
        {"data not hex", sdrFile(good + good + "_SDR_TYPE 01 _REC_LEN 02 00 0x1\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kInvalidRecordData, 3},
        {"odd digit count", sdrFile("_SDR_TYPE 01 _REC_LEN 02 123\n"), ErrorCode::kParsingSdrFile,
         ErrorCode::kInvalidRecordData, 1},
        {"token past the length", sdrFile("_SDR_TYPE 01 _REC_LEN 02 00 0102\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kInvalidRecordData, 1},
        {"record cut by ')'", sdrFile("_SDR_TYPE 01 _REC_LEN 04 00 01\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kInvalidRecordData, 1},
        {"text of 23 bytes", sdrFile("_SDR_TYPE 01 _REC_LEN 18 00 'ABCDEFGHIJKLMNOPQRSTUVW'\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kInvalidRecordData, 1},
        {"OEM text of 57 bytes",
         sdrFile("_SDR_TYPE C0 _REC_LEN 3A 00 '" + std::string(57, 'x') + "'\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kInvalidRecordData, 1},
        {"OEM text past the length", sdrFile("_SDR_TYPE C0 _REC_LEN 04 00 'ABCD'\n"),
         ErrorCode::kParsingSdrFile, ErrorCode::kInvalidRecordData, 1},
        {"no closing parenthesis", kSdrFileHead + kSdrRepositoryHead + good,
         ErrorCode::kParsingSdrFile, ErrorCode::kSuccess, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(c.text);
        EXPECT_EQ(parsed.result.code, c.code);
        EXPECT_EQ(parsed.result.recordError, c.recordError);
        EXPECT_EQ(parsed.result.recordNumber, c.recordNumber);
    }
}

TEST(SdrParser, RecordsKeepTypeLengthTagAndBytes) {
    // The text mixes a comment line, stray text between records, lower-case hex, a 30# token, a
    // 0000 token that gives two bytes and quoted text inside the data; the name selects the tagged
    // record without regard to case.
    const Parsed parsed = parse(sdrFile("// a comment line\n"
                                        "_SDR_TYPE 01 _SDR_TAG 'first' _SDR_TAG 'Board temp'\n"
                                        "_REC_LEN 0C 0000 51 01 07 20 00 30# 'ABCD'\n"
                                        "something-between _SDR_TYPE c0 _REC_LEN 0A\n"
                                        "  00 00 51 C0 05 'Hi' 57 01 00\n"),
                                {"BOARD TEMP"});
    ASSERT_EQ(parsed.result.code, ErrorCode::kSuccess);
    ASSERT_EQ(parsed.records.size(), 2u);
    const SdrRecord& first = parsed.records[0];
    EXPECT_EQ(first.type, 0x01);
    // tag holds the tag that matched the name, in its own spelling, not the first tag.
    EXPECT_EQ(first.tag, "Board temp");
    EXPECT_EQ(first.recordLength, 12);
    EXPECT_EQ(stored(first),
              (Bytes{0x00, 0x00, 0x51, 0x01, 0x07, 0x20, 0x00, 0x30, 'A', 'B', 'C', 'D'}));
    // storedLength equals recordLength for this record.
    EXPECT_EQ(first.storedLength(), 12u);
    const SdrRecord& oem = parsed.records[1];
    EXPECT_EQ(oem.type, 0xC0);
    // 'Hi' fills two bytes and hex data goes on after it: 5 + 2 + 3 = 10 bytes, the 0Ah length.
    EXPECT_EQ(stored(oem), (Bytes{0x00, 0x00, 0x51, 0xC0, 0x05, 'H', 'i', 0x57, 0x01, 0x00}));
}

TEST(SdrParser, QuotedTextMustFillExactlyTheMissingBytes) {
    // Three bytes are missing after the header, and 'ABC' as the last token fills them exactly.
    const Parsed last = parse(sdrFile("_SDR_TYPE 12 _REC_LEN 08 00 00 51 12 03 'ABC'\n"));
    ASSERT_EQ(last.result.code, ErrorCode::kSuccess);
    ASSERT_EQ(last.records.size(), 1u);
    EXPECT_EQ(stored(last.records[0]), (Bytes{0x00, 0x00, 0x51, 0x12, 0x03, 'A', 'B', 'C'}));

    // Four bytes are missing here; 'ABC' covers only three, and the 00 after it does not make the
    // record valid.
    const Parsed early = parse(sdrFile("_SDR_TYPE 12 _REC_LEN 09 00 00 51 12 04 'ABC' 00\n"));
    EXPECT_EQ(early.result.code, ErrorCode::kParsingSdrFile);
    EXPECT_EQ(early.result.recordError, ErrorCode::kInvalidRecordData);

    // An OEM record of 40h = 64 bytes: 5 header bytes, 56 z's at indices 5 to 60, then three hex
    // bytes at indices 61 to 63.
    const Parsed oem = parse(sdrFile("_SDR_TYPE C0 _REC_LEN 40 00 00 51 C0 3B '" +
                                     std::string(56, 'z') + "' 01 02 03\n"));
    ASSERT_EQ(oem.result.code, ErrorCode::kSuccess);
    EXPECT_EQ(oem.records.at(0).bytes[60], 'z');
    EXPECT_EQ(oem.records.at(0).bytes[63], 0x03);
}

TEST(SdrParser, TaggedRecordsNeedAMatchingName) {
    const std::string text = sdrFile("_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 01 11\n"
                                     "_SDR_TYPE 01 _SDR_TAG 'FAN#' _REC_LEN 06 00 00 51 01 01 22\n"
                                     "_SDR_TYPE 01 _SDR_TAG 'cpu_a' _SDR_TAG 'cpu_b'\n"
                                     "  _REC_LEN 06 00 00 51 01 01 33\n");
    struct Case {
        const char* name;
        std::vector<std::string> names;
        Bytes lastBytes; // byte 5 of each selected record
    };
    // An untagged record is always kept; # in a tag stands for one digit, so fan3 and Fan0 match
    // FAN# but FANX and FAN12 do not; names compare without regard to case, and any tag of a
    // record may match.
    const std::vector<Case> cases = {
        {"no names", {}, {0x11}},
        {"digit for #", {"fan3"}, {0x11, 0x22}},
        {"letter for #", {"FANX"}, {0x11}},
        {"longer name", {"FAN12"}, {0x11}},
        {"second tag", {"CPU_B"}, {0x11, 0x33}},
        {"several names", {"none", "Fan0", "cpu_a"}, {0x11, 0x22, 0x33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(text, c.names);
        ASSERT_EQ(parsed.result.code, ErrorCode::kSuccess);
        Bytes seen;
        for (const SdrRecord& record : parsed.records)
            seen.push_back(record.bytes[5]);
        EXPECT_EQ(seen, c.lastBytes);
    }
}

TEST(SdrParser, LongTagIsCutTo32Characters) {
    // A 40-character tag keeps its first 32 characters, and a 32-character name that matches them
    // in another case still selects the record.
    const std::string tag(40, 'T');
    const Parsed parsed =
        parse(sdrFile("_SDR_TYPE 01 _SDR_TAG '" + tag + "' _REC_LEN 06 00 00 51 01 01 11\n"),
              {std::string(32, 't')});
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].tag, std::string(32, 'T'));
}

TEST(SdrParser, RecordEndingInPlainC0SwallowsTheNextToken) {
    struct Case {
        const char* name;
        std::string records;
        std::size_t count;
    };
    const std::string second = "_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 01 22\n";
    // Only a last data token that is exactly C0, in either case and followed by another record,
    // leaves one record; C0#, 01C0, a C0 before the last byte, or a c0-ending record at the end of
    // the file give two.
    const std::vector<Case> cases = {
        {"plain c0", "_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 01 c0\n" + second, 1},
        {"C0 with #", "_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 01 C0#\n" + second, 2},
        {"C0 inside a longer token", "_SDR_TYPE 01 _REC_LEN 07 00 00 51 01 02 01C0\n" + second, 2},
        {"C0 not last", "_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 C0 01\n" + second, 2},
        {"C0 before the end", second + "_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 01 C0\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(sdrFile(c.records));
        ASSERT_EQ(parsed.result.code, ErrorCode::kSuccess);
        EXPECT_EQ(parsed.records.size(), c.count);
    }
}

} // namespace
} // namespace pellam::test
