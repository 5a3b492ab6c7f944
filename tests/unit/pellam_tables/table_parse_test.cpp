/*
 * Tests how CTBLFile and CPEFFile parse TBL and PEF table files from the simulated DOS drive. Each
 * header or record fault must print its message once, return its own ErrorCode and send nothing to
 * the BMC. Good files must keep their header fields and records, and tagged records are kept only
 * when one of the given names matches the tag. test::tblFile and test::pefFile wrap record text in
 * a complete file, while withIdentification adds only the identification block, so header faults
 * can be written by hand.
 */
#include "table_rig.h"

namespace pellam {
namespace {

using test::byteTokens;
using test::kIdentification;
using test::MbmcRig;
using test::pefFile;
using test::tblFile;

// Two records: eight bytes tagged 'FAN#', then five bytes given as tokens of several byte pairs.
// Together they make 13 bytes, the 0Dh data length checked in the header test.
constexpr std::string_view kRecords = "_REC_LEN 08 _SDR_TAG 'FAN#' 01 02 03 04 05 06 07 08\n"
                                      "_REC_LEN 05 0A0B 0C0D 0E#\n";

std::string withIdentification(std::string_view body) {
    return std::string(kIdentification) + std::string(body);
}

// A record fault is two lines: the record's number, then the parse failure
// (what was wrong inside the record is not said).
std::string recordFault(int number, std::string_view kind) {
    // Example: recordFault(3, "TBL") gives "Error, invalid Sensor Table Record found, number 3"
    // followed by "Error, parsing TBL file".
    const bool tbl = kind == "TBL";
    std::string text = std::string("Error, invalid ") + (tbl ? "Sensor Table" : "PEF") +
                       " Record found, number " + std::to_string(number) + "\n";
    return text + "Error, parsing " + std::string(kind) + " file\n";
}

struct ParseCase {
    const char* name;
    std::optional<std::string> file; // none: no such file
    ErrorCode result;
    std::string output; // everything printed
};

TEST(TblParseTest, EveryFaultIsReportedOnceWithItsCode) {
    const std::string header = "_ACCESSTABLE (\n";
    // Header faults follow the order the fields must appear in: identification block, table
    // keyword, "(", _START_ADDR, _DATA_LEN, _NVS_TYPE, _DEV_BUS, _DEV_ADDRESS. A TBL file accepts
    // only _ACCESSTABLE, and a five-digit start address is refused as invalid hex.
    const std::vector<ParseCase> cases = {
        {"no file", std::nullopt, ErrorCode::kTblOpenFailed,
         "Error, failed to open the specified TBL file\n"},
        {"identification block", "_LF_VERSION '1.0'\n", ErrorCode::kLfNameFirst,
         "Error, _LF_NAME should be the first tag in the file\n"},
        {"table keyword", withIdentification("_SDR (\n"), ErrorCode::kExpectedTableTag,
         "Error, expected _FRU or _SDR or _ACCESSTABLE or _PEFTABLE tag\n"},
        {"PEF keyword in a TBL file", withIdentification("_PEFTABLE (\n"),
         ErrorCode::kExpectedTableTag,
         "Error, expected _FRU or _SDR or _ACCESSTABLE or _PEFTABLE tag\n"},
        {"parenthesis", withIdentification("_ACCESSTABLE _START_ADDR 01FC\n"),
         ErrorCode::kExpectedLeftParen, "Error, expected a left parenthesis '('\n"},
        {"no _START_ADDR", withIdentification(header + "_DATA_LEN 000D\n"),
         ErrorCode::kSelStartAddrFirst,
         "Error, _START_ADDR should be first entry in SEL header info\n"},
        {"start address too long", withIdentification(header + "_START_ADDR 101FC\n"),
         ErrorCode::kHexAfterStartAddr,
         "Error, expected valid hexadecimal data after _START_ADDR\n"},
        {"no _DATA_LEN", withIdentification(header + "_START_ADDR 01FC _NVS_TYPE 'MBMC_TABLE'\n"),
         ErrorCode::kDataLenAfterStartAddr, "Error, _DATA_LEN should follow _START_ADDR\n"},
        {"SDR storage type",
         withIdentification(header + "_START_ADDR 01FC _DATA_LEN 0D _NVS_TYPE 'IMBDEVICE'\n"),
         ErrorCode::kUnsupportedNvsType, "Error, invalid or unsupported _NVS_TYPE\n"},
        {"no _DEV_BUS",
         withIdentification(
             header + "_START_ADDR 01FC _DATA_LEN 0D _NVS_TYPE 'MBMC_TABLE' _DEV_ADDRESS 00\n"),
         ErrorCode::kDevBusAfterNvsType, "Error, _DEV_BUS should follow _NVS_TYPE\n"},
        {"bad device address",
         withIdentification(header +
                            "_START_ADDR 01FC _DATA_LEN 0D _NVS_TYPE 'MBMC_TABLE' _DEV_BUS 12 "
                            "_DEV_ADDRESS XY\n"),
         ErrorCode::kHexAfterDevAddress,
         "Error, expected valid hexadecimal data after _DEV_ADDRESS\n"},
        {"record length 7", tblFile("_REC_LEN 07" + byteTokens(7) + "\n"),
         ErrorCode::kParsingTblFile, recordFault(1, "TBL")},
        {"second record of length 0", tblFile(std::string(kRecords) + "_REC_LEN 00\n"),
         ErrorCode::kParsingTblFile, recordFault(3, "TBL")},
        {"length that is not hex", tblFile("_REC_LEN 'five'" + byteTokens(5) + "\n"),
         ErrorCode::kParsingTblFile, recordFault(1, "TBL")},
        {"tag without text", tblFile("_REC_LEN 05 _SDR_TAG 01 02 03 04 05\n"),
         ErrorCode::kParsingTblFile, recordFault(1, "TBL")},
        {"second tag", tblFile("_REC_LEN 05 _SDR_TAG 'A' _SDR_TAG 'B' 01 02 03 04 05\n"),
         ErrorCode::kParsingTblFile, recordFault(1, "TBL")},
        {"quoted data", tblFile("_REC_LEN 05 01 02 03 'AB'\n"), ErrorCode::kParsingTblFile,
         recordFault(1, "TBL")},
        {"token past the record's end", tblFile("_REC_LEN 05 01020304 0506\n"),
         ErrorCode::kParsingTblFile, recordFault(1, "TBL")},
        {"odd digit count", tblFile("_REC_LEN 05 1 02 03 04 05 06\n"), ErrorCode::kParsingTblFile,
         recordFault(1, "TBL")},
        {"record cut short by the closing parenthesis", tblFile("_REC_LEN 05 01 02 03\n"),
         ErrorCode::kParsingTblFile, recordFault(1, "TBL")},
        {"data where a record starts", tblFile(std::string(kRecords) + "01 02\n"),
         ErrorCode::kParsingTblFile, recordFault(3, "TBL")},
        {"no closing parenthesis", withIdentification(test::tblHeader() + std::string(kRecords)),
         ErrorCode::kParsingTblFile, recordFault(3, "TBL")},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        if (c.file)
            rig.dos.put("BOARD.TBL", *c.file);
        rig.start();
        CTBLFile table(rig.lib(), rig.proto());
        EXPECT_EQ(table.programTblFile("BOARD.TBL", {}), c.result);
        EXPECT_EQ(rig.out.text(), c.output);
        // Parsing ends before any request is sent, so a failing file leaves the BMC untouched.
        EXPECT_TRUE(rig.bmc().requests.empty()); // nothing unlocked, nothing written
    }
}

TEST(PefParseTest, EveryFaultIsReportedOnceWithItsCode) {
    // The PEF header needs _DATA_LEN right after "(" and then _NVS_TYPE. 'MBMC_TABLE', which TBL
    // files accept, is unsupported here, and a _START_ADDR in place of _DATA_LEN reports
    // kDataLenAfterStartAddr.
    const std::vector<ParseCase> cases = {
        {"no file", std::nullopt, ErrorCode::kPefOpenFailed,
         "Error, failed to open the specified PEF file\n"},
        {"table keyword", withIdentification("_ACCESSTABLE (\n"), ErrorCode::kExpectedTableTag,
         "Error, expected _FRU or _SDR or _ACCESSTABLE or _PEFTABLE tag\n"},
        {"parenthesis", withIdentification("_PEFTABLE _DATA_LEN 0010\n"),
         ErrorCode::kExpectedLeftParen, "Error, expected a left parenthesis '('\n"},
        {"start address first", withIdentification("_PEFTABLE (\n_START_ADDR 0000\n"),
         ErrorCode::kDataLenAfterStartAddr, "Error, _DATA_LEN should follow _START_ADDR\n"},
        {"bad data length", withIdentification("_PEFTABLE (\n_DATA_LEN 'ten'\n"),
         ErrorCode::kHexAfterDataLen, "Error, expected valid hexadecimal data after _DATA_LEN\n"},
        {"no _NVS_TYPE", withIdentification("_PEFTABLE (\n_DATA_LEN 0010 _REC_LEN 02 01 01\n"),
         ErrorCode::kNvsTypeAfterDataLen, "Error, _NVS_TYPE should follow _DATA_LEN\n"},
        {"table storage type",
         withIdentification("_PEFTABLE (\n_DATA_LEN 0010 _NVS_TYPE 'MBMC_TABLE'\n"),
         ErrorCode::kUnsupportedNvsType, "Error, invalid or unsupported _NVS_TYPE\n"},
        {"tag without text", pefFile("_REC_LEN 02 01 01\n_REC_LEN 02 _SDR_TAG )\n"),
         ErrorCode::kParsingPefFile, recordFault(2, "PEF")},
        {"data past the record", pefFile("_REC_LEN 02 010101\n"), ErrorCode::kParsingPefFile,
         recordFault(1, "PEF")},
        {"stray token", pefFile("_REC_LEN 02 01 01\n_SDR_TYPE 01\n"), ErrorCode::kParsingPefFile,
         recordFault(2, "PEF")},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // PEF files are checked on the server rig.
        MbmcRig rig("server");
        if (c.file)
            rig.dos.put("EVENTS.PEF", *c.file);
        rig.start();
        CPEFFile pef(rig.lib(), rig.proto());
        EXPECT_EQ(pef.programPefFile("EVENTS.PEF", {}), c.result);
        EXPECT_EQ(rig.out.text(), c.output);
        EXPECT_TRUE(rig.bmc().requests.empty());
    }
}

TEST(TblParseTest, HeaderAndRecordsAreKept) {
    MbmcRig rig("mbmc");
    rig.dos.put("BOARD.TBL", tblFile(kRecords));
    rig.start();
    CTBLFile table(rig.lib(), rig.proto());
    const std::vector<std::string> names{"fan3"};
    // "fan3" matches the tag 'FAN#', so the tagged first record is kept.
    ASSERT_EQ(table.loadTblFile("BOARD.TBL", names), ErrorCode::kSuccess);
    EXPECT_EQ(table.header().storage.start(), 0x01FC);
    EXPECT_EQ(table.header().storage.length(), 0x000D);
    EXPECT_EQ(table.header().storage.bus, 0x12);
    EXPECT_EQ(table.header().storage.nvsType, "MBMC_TABLE");
    EXPECT_EQ(table.header().identification.name, "Board tables");
    ASSERT_EQ(table.records().size(), 2u);
    EXPECT_EQ(table.records()[0].tag, "FAN#");
    EXPECT_EQ(table.records()[0].data, (test::Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // The second record has no _SDR_TAG, so its tag stays empty.
    EXPECT_FALSE(table.records()[1].tag);
    EXPECT_EQ(table.records()[1].length, 5);
    EXPECT_EQ(table.records()[1].data, (test::Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));
    EXPECT_TRUE(rig.run().bmc.newFormat); // the file's format 1.5 and version 1.50
}

TEST(TableSelectionTest, TaggedRecordsNeedAMatchingName) {
    const std::string records = "_REC_LEN 05 _SDR_TAG 'FAN#' 01 01 01 01 01\n"
                                "_REC_LEN 05 02 02 02 02 02\n"
                                "_REC_LEN 05 _SDR_TAG 'Rack' 03 03 03 03 03\n";
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::uint8_t> kept; // first byte of each record kept
    };
    // Untagged records are always kept. A tagged record needs a name of the same length that
    // matches it without regard to case, with '#' standing for one digit: "FAN7" matches, while
    // "FANX" and "FAN12" do not. Names are tried against every record, so "rACK" and "fan0" keep
    // all three.
    for (const Case& c : {
             Case{"no names", {}, {2}},
             Case{"digit for '#'", {"FAN7"}, {1, 2}},
             Case{"letter for '#'", {"FANX"}, {2}},
             Case{"any case", {"rACK", "fan0"}, {1, 2, 3}},
             Case{"longer name", {"FAN12"}, {2}},
         }) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        rig.dos.put("BOARD.TBL", tblFile(records));
        rig.dos.put("EVENTS.PEF", pefFile(records));
        rig.start();
        CTBLFile table(rig.lib(), rig.proto());
        CPEFFile pef(rig.lib(), rig.proto());
        ASSERT_EQ(table.loadTblFile("BOARD.TBL", c.names), ErrorCode::kSuccess);
        ASSERT_EQ(pef.loadPefFile("EVENTS.PEF", c.names), ErrorCode::kSuccess);
        // Both file kinds apply the same selection to the same records.
        for (const TableRecordList* list : {&table.records(), &pef.records()}) {
            std::vector<std::uint8_t> kept;
            for (const TableRecord& record : *list)
                kept.push_back(record.data[0]);
            EXPECT_EQ(kept, c.kept);
        }
    }
}

TEST(PefParseTest, RecordsOfAnyLengthParse) {
    MbmcRig rig("server");
    // PEF records have no required length: 0, 46h (70) bytes and a one-digit length of 3 all
    // parse, unlike the TBL lengths refused above.
    rig.dos.put("EVENTS.PEF",
                pefFile("_REC_LEN 00\n_REC_LEN 46" + byteTokens(70) + "\n_REC_LEN 3 010203\n"));
    rig.start();
    CPEFFile pef(rig.lib(), rig.proto());
    ASSERT_EQ(pef.loadPefFile("EVENTS.PEF", {}), ErrorCode::kSuccess);
    ASSERT_EQ(pef.records().size(), 3u);
    EXPECT_TRUE(pef.records()[0].data.empty());
    EXPECT_EQ(pef.records()[1].data.size(), 70u);
    EXPECT_EQ(pef.records()[1].data.back(), 70);
    EXPECT_EQ(pef.records()[2].data, (test::Bytes{1, 2, 3}));
    // Loading a good file only parses it, and nothing is printed.
    EXPECT_EQ(rig.out.text(), "");
}

} // namespace
} // namespace pellam
