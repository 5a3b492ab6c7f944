/*
 * Tests the FRU description file reader. It covers ReadFruHeader parsing the _FRU header block
 * into a FruTarget, FruFileScanner's section and tag scanning, and LoadFruFileAreas building a
 * whole FruImage from a file. Each run stores its text in the rig's simulated DOS files under
 * BOARD.FRU and starts from defaultFruTarget of the rig's run. HeaderRun and LoadRun parse inside
 * their constructors, so tests only inspect the stored code, target, image and console text
 * afterwards.
 */
#include "fru/fru_file.h"
#include "fru_file_text.h"
#include "fru_images.h"
#include "fru_rig.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;

using test::FileParts;
using test::kIdBlock;
using test::sectionText;

// A header parse of `body` (what follows the identification block).
struct HeaderRun {
    test::FruRig rig;
    FruTarget target;
    ErrorCode code = ErrorCode::kSuccess;

    // The BMC kind is set before defaultFruTarget and the parse, because the mBMC test shows the
    // parsed target depends on it.
    explicit HeaderRun(const std::string& body, BmcKind kind = BmcKind::Bmc) {
        rig.run.bmc.bmcKind = kind;
        target = defaultFruTarget(rig.run);
        target.fileName = "BOARD.FRU";
        rig.dos.put("BOARD.FRU", kIdBlock + body);
        code = ReadFruHeader(rig.console, target);
    }
};

TEST(FruHeader, FaultsGiveTheirCodeAndOneReport) {
    struct Case {
        const char* body;
        ErrorCode code;
    };
    // Each body breaks the header at one point. The breaks are a wrong leading word, a missing
    // '(', a title that is unquoted or 17 characters long, a tag out of its required order, or a
    // value that is missing, quoted, not hex or wider than its field.
    const Case cases[] = {
        {"_SDR ( _START_ADDR 0 _DATA_LEN 100", ErrorCode::kExpectedFruFileName},
        {"_FRU _START_ADDR 0 _DATA_LEN 100", ErrorCode::kExpectedLeftParen},
        {"_FRU ( _FRU_TITLE 12 _START_ADDR 0", ErrorCode::kTextAfterFruTitle},
        {"_FRU ( _FRU_TITLE '12345678901234567' _START_ADDR 0", ErrorCode::kInvalidFruTitleLength},
        {"_FRU ( _DATA_LEN 100 _START_ADDR 0", ErrorCode::kFruStartAddrFirst},
        {"_FRU ( _START_ADDR 12345 _DATA_LEN 100", ErrorCode::kStaticAfterStartAddr},
        {"_FRU ( _START_ADDR 0 _NVS_TYPE 'AT24C02'", ErrorCode::kExpectedDataLen},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 10000", ErrorCode::kStaticAfterDataLen},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE AT24C02", ErrorCode::kTextAfterNvsType},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE 'MBMC_FRU' _DEV_ID 0",
         ErrorCode::kSizeAdrsAfterNvsType},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE 'MBMC_FRU' _MBMC_SIZE_ADRS 'x'",
         ErrorCode::kStaticAfterSizeAdrs},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE 'MBMC_FRU' _MBMC_SIZE_ADRS 40 _DEV_ID 0",
         ErrorCode::kSizeDataAfterSizeAdrs},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE 'MBMC_FRU' _MBMC_SIZE_ADRS 40 "
         "_MBMC_SIZE_DATA 100",
         ErrorCode::kStaticAfterSizeData},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _DEV_ID 100", ErrorCode::kStaticAfterDevId},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _DEV_CNTR G0", ErrorCode::kStaticAfterDevCntr},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _DEV_CONTROLLER", ErrorCode::kStaticAfterDevCntr},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_LUN 'L0'", ErrorCode::kStaticAfterNvsLun},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _DEV_BUS )", ErrorCode::kStaticAfterDevBus},
        {"_FRU ( _START_ADDR 0 _DATA_LEN 100 _DEV_ADDRESS 20 _DEV_ADDRESS 2A0",
         ErrorCode::kStaticAfterDevAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        HeaderRun run(c.body);
        EXPECT_EQ(run.code, c.code);
        const std::string message(*messageText(c.code));
        // Exactly one line is printed: 'Error, ' and then the code's own message.
        EXPECT_EQ(run.rig.out.text(), "Error, " + message + "\n");
    }
}

TEST(FruHeader, MissingFileIs263) {
    test::FruRig rig;
    FruTarget target = defaultFruTarget(rig.run);
    target.fileName = "NONE.FRU";
    // A name absent from the simulated files fails to open and reports its own message.
    EXPECT_EQ(ReadFruHeader(rig.console, target), ErrorCode::kFruOpenFailed);
    EXPECT_EQ(rig.out.text(), "Error, failed to open the specified FRU file\n");
}

TEST(FruHeader, FillsTheTargetsAddressing) {
    // Values are read as hex: _DATA_LEN 100 becomes bytes 01 00 and _DEV_CONTROLLER 22 becomes
    // 22h. The '#' right after A2 starts a comment without losing the A2.
    HeaderRun run("_FRU ( _FRU_TITLE 'Power supply' _START_ADDR 0 _DATA_LEN 100\n"
                  "_NVS_TYPE 'at24c02' _DEV_ID 1 _DEV_CONTROLLER 22 _NVS_LUN 2 _DEV_BUS 3\n"
                  "_DEV_ADDRESS A0 _DEV_ADDRESS A2#\n_SEE_COMMON 01 00 00 01 00 00 00 FE\n)\n");
    ASSERT_EQ(run.code, ErrorCode::kSuccess);
    const FruTarget& t = run.target;
    EXPECT_EQ(t.startAddress, (std::array<std::uint8_t, 2>{0x00, 0x00}));
    EXPECT_EQ(t.dataLength, (std::array<std::uint8_t, 2>{0x01, 0x00}));
    EXPECT_EQ(t.nvsType, NvsType::At24c02);
    EXPECT_EQ(t.deviceId, 0x01);
    EXPECT_EQ(t.controller, 0x22);
    EXPECT_EQ(t.lun, 0x02);
    EXPECT_EQ(t.bus, 0x03);
    EXPECT_EQ(t.addresses[0], 0xA0);
    EXPECT_EQ(t.addresses[1], 0xA2);
    // Address slots past the ones given stay zero.
    EXPECT_EQ(t.addresses[2], 0x00);
    // Reading this header also leaves the run's newFormat flag set.
    EXPECT_TRUE(run.rig.run.bmc.newFormat);
    EXPECT_EQ(run.rig.out.text(), "");
}

TEST(FruHeader, ATagOutOfOrderEndsTheBlockQuietly) {
    // _DEV_ID belongs before _DEV_BUS, so meeting it after the bus ends the block. The bus is
    // kept, the ID, address and NVS type keep their defaults, and no error is raised.
    HeaderRun run("_FRU ( _START_ADDR 0 _DATA_LEN 200 _DEV_BUS 5 _DEV_ID 7 _DEV_ADDRESS 90\n");
    ASSERT_EQ(run.code, ErrorCode::kSuccess);
    EXPECT_EQ(run.target.bus, 0x05);
    EXPECT_EQ(run.target.deviceId, 0x00);
    EXPECT_EQ(run.target.addresses[0], 0x20); // the default stays
    EXPECT_EQ(run.target.nvsType, NvsType::ImbDevice);
}

TEST(FruHeader, SeventeenAddressesKeepSixteen) {
    std::string body = "_FRU ( _START_ADDR 0 _DATA_LEN 100\n";
    for (int i = 1; i <= 17; ++i)
        body += "_DEV_ADDRESS " + std::to_string(i * 2 + 10) + "\n";
    HeaderRun run(body);
    ASSERT_EQ(run.code, ErrorCode::kSuccess);
    EXPECT_EQ(run.target.addresses[0], 0x12);
    EXPECT_EQ(run.target.addresses[15], 0x42);
}

TEST(FruHeader, UnknownNvsTypeIsKeptAsUnknown) {
    HeaderRun run("_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE 'FLASH'\n");
    ASSERT_EQ(run.code, ErrorCode::kSuccess);
    EXPECT_EQ(run.target.nvsType, NvsType::Unknown);
}

// On a board with the full BMC the mBMC's FRU is the BMC's own device.
TEST(FruHeader, MbmcFruOnAFullBmcBecomesTheBmcsDevice) {
    const std::string body = "_FRU ( _START_ADDR 0 _DATA_LEN 100 _NVS_TYPE 'MBMC_FRU'\n"
                             "_MBMC_SIZE_ADRS 0040 _MBMC_SIZE_DATA 2 _DEV_BUS FE\n"
                             "_DEV_ADDRESS 84\n";
    HeaderRun full(body, BmcKind::Bmc);
    ASSERT_EQ(full.code, ErrorCode::kSuccess);
    EXPECT_EQ(full.target.nvsType, NvsType::ImbDevice);
    // On a full BMC the target becomes the BMC's own device, ImbDevice at bus FFh and address 20h,
    // whatever bus and address the file gave; the mBMC size fields are still stored.
    EXPECT_EQ(full.target.bus, 0xFF);
    EXPECT_EQ(full.target.addresses[0], 0x20);
    EXPECT_EQ(full.target.mbmcSizeAddress, (std::array<std::uint8_t, 2>{0x00, 0x40}));
    EXPECT_EQ(full.target.mbmcSizeData, 0x02);

    // On an mBMC board the file's type, bus FEh and address 84h are kept as written.
    HeaderRun mini(body, BmcKind::Mbmc);
    ASSERT_EQ(mini.code, ErrorCode::kSuccess);
    EXPECT_EQ(mini.target.nvsType, NvsType::MbmcFru);
    EXPECT_EQ(mini.target.bus, 0xFE);
    EXPECT_EQ(mini.target.addresses[0], 0x84);
}

TEST(FruSection, CollectsBytesByTheWordRules) {
    struct Case {
        const char* text;
        std::size_t count;
        Bytes bytes;
    };
    // ReadFruSection takes hex words, two digits per byte, with a lone digit as one byte, and
    // takes quoted text byte for byte. It drops // and # comments to the line end, even inside
    // quotes. It stops at another section tag or after count bytes, and returns 0 when its tag is
    // missing.
    const Case cases[] = {
        {"_SEE_BOARD 01 01 00\n", 3, {0x01, 0x01, 0x00}},
        {"_see_board 010100\n", 3, {0x01, 0x01, 0x00}},
        {"_SEE_BOARD C10000 5\n", 4, {0xC1, 0x00, 0x00, 0x05}},
        {"_SEE_BOARD 01 // comment 02\n03 #note 04\n", 3, {0x01, 0x03, 0x04}},
        {"_SEE_BOARD 'A B'\n", 3, {'A', ' ', 'B'}},
        {"_SEE_BOARD 'AB\nC' 07\n", 5, {'A', 'B', '\n', 'C', 0x07}},
        {"_SEE_BOARD 'AB // gone\nC'\n", 4, {'A', 'B', ' ', 'C'}},
        {"_SEE_BOARD 01 02 _SEE_PRODUCT 03\n", 4, {0x01, 0x02}},
        {"_SEE_BOARD 01 02 03 04\n", 2, {0x01, 0x02}},
        {"_SEE_CHASSIS 01 02\n", 2, {}},
        // The tag must be the first word of its line.
        {"x _SEE_BOARD 01\n_SEE_BOARD 02\n", 1, {0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FruFileScanner scanner(c.text);
        // The buffer is prefilled with EEh and only the n returned bytes are compared.
        Bytes buffer(16, 0xEE);
        const std::size_t n = scanner.ReadFruSection("_SEE_BOARD", c.count, buffer);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n)), c.bytes);
    }
}

TEST(FruSection, AWordThatEndsASectionIsLeftForTheNextSearch) {
    FruFileScanner scanner("_SEE_CHASSIS 01 02 _SEE_BOARD 03\n");
    Bytes buffer(8);
    // The scan stops at _SEE_BOARD without consuming it, so the next search for that tag still
    // finds 03.
    EXPECT_EQ(scanner.ReadFruSection("_SEE_CHASSIS", 8, buffer), 2U);
    EXPECT_EQ(scanner.ReadFruSection("_SEE_BOARD", 8, buffer), 1U);
    EXPECT_EQ(buffer[0], 0x03);
}

TEST(FruSection, HeaderTagCheckWantsEachTagFirstOnItsLine) {
    // CheckFruHeaderTags needs _START_ADDR, _DATA_LEN and _NVS_TYPE each as the first word of its
    // own line. A missing _NVS_TYPE, or _DATA_LEN sharing a line, fails.
    const std::string good = kIdBlock + "_FRU (\n_START_ADDR 0\n_DATA_LEN 100\n_NVS_TYPE 'X'\n";
    EXPECT_EQ(FruFileScanner(good).CheckFruHeaderTags(), ErrorCode::kSuccess);
    const std::string noType = kIdBlock + "_FRU (\n_START_ADDR 0\n_DATA_LEN 100\n";
    EXPECT_EQ(FruFileScanner(noType).CheckFruHeaderTags(), ErrorCode::kInvalidFruFileHeader);
    const std::string sameLine = kIdBlock + "_FRU (\n_START_ADDR 0 _DATA_LEN 100\n_NVS_TYPE 'X'\n";
    EXPECT_EQ(FruFileScanner(sameLine).CheckFruHeaderTags(), ErrorCode::kInvalidFruFileHeader);
}

struct LoadRun {
    test::FruRig rig;
    FruImage image;
    ErrorCode code;

    // Loads the whole file through LoadFruFileAreas; unlike HeaderRun, the BMC kind stays at the
    // rig's default.
    explicit LoadRun(const std::string& text) {
        rig.dos.put("BOARD.FRU", text);
        FruTarget target = defaultFruTarget(rig.run);
        target.fileName = "BOARD.FRU";
        code = LoadFruFileAreas(rig.console, target, image);
    }
};

TEST(FruFileAreas, LoadsEveryAreaWithItsFields) {
    FileParts file;
    LoadRun run(file.text());
    ASSERT_EQ(run.code, ErrorCode::kSuccess) << run.rig.out.text();
    const FruImage& image = run.image;
    // Header offsets 01 02 04 08 in 8-byte units put internal use at 8, chassis at 16, board at 32
    // and product at 40h. The 40-byte product then ends at 68h, matching _DATA_LEN 68.
    EXPECT_EQ(image.totalLength, 0x68);
    EXPECT_EQ(image.headerLength, 8);
    EXPECT_EQ(image.internalUseLength, 8);
    EXPECT_EQ(image.chassisLength, 16);
    EXPECT_EQ(image.boardLength, 32);
    EXPECT_EQ(image.productLength, 40);
    EXPECT_EQ(Bytes(image.board.raw.begin(), image.board.raw.begin() + 32), file.parts.board);
    EXPECT_EQ(image.board.fixed[2].data, (Bytes{'B', 'S', 'N'}));
    EXPECT_EQ(image.chassis.fixed[1].data, (Bytes{'S', 'N', '1'}));
    EXPECT_EQ(image.internalUse[1], 'I');
}

TEST(FruFileAreas, FaultsGiveTheirCodes) {
    struct Case {
        const char* what;
        std::function<void(FileParts&)> change;
        ErrorCode code;
    };
    // FileParts::text recomputes the header checksum, so header edits stay valid unless sumError
    // is set. _DATA_LEN 50 (50h) ends before the product's 68h, and 160 (160h) makes the product
    // 120h bytes. 1000 (1000h) runs internal use from 8 to 4096. A header offset of 20h puts the
    // chassis at 256, and offset 05h puts the chassis at 40, after the board.
    const Case cases[] = {
        {"header sum", [](FileParts& f) { f.sumError = 1; }, ErrorCode::kInvalidHeaderArea},
        {"board before chassis", [](FileParts& f) { f.boardFirst = true; },
         ErrorCode::kInvalidBoardArea},
        {"no chassis section", [](FileParts& f) { f.chassisTag = "_SEE_NOTHING"; },
         ErrorCode::kInvalidChassisArea},
        {"chassis length byte", [](FileParts& f) { f.parts.chassis[1] = 1; },
         ErrorCode::kInvalidChassisArea},
        {"chassis fields past the checksum",
         [](FileParts& f) {
             f.parts.chassis[3] = 0xCC; // a 12-byte field in a 16-byte area
         },
         ErrorCode::kChassisLengthInFile},
        {"board fields past the checksum", [](FileParts& f) { f.parts.board[6] = 0xFF; },
         ErrorCode::kBoardLengthInFile},
        {"product fields past the checksum", [](FileParts& f) { f.parts.product[3] = 0xFF; },
         ErrorCode::kInvalidProductArea},
        {"data length short of the product area", [](FileParts& f) { f.dataLen = "50"; },
         ErrorCode::kInvalidProductArea},
        {"offsets out of order", [](FileParts& f) { f.header[2] = 0x05; },
         ErrorCode::kHeaderLengthMismatch},
        {"first area 256 bytes in",
         [](FileParts& f) {
             f.header = {0x01, 0x00, 0x20, 0x22, 0x26, 0x00, 0x00, 0x00};
             f.dataLen = "158";
         },
         ErrorCode::kHeaderLengthMismatch},
        {"internal use over 2048 bytes",
         [](FileParts& f) {
             f.header = {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
             f.dataLen = "1000";
         },
         ErrorCode::kInternalUseOverflow},
        {"product over 256 bytes", [](FileParts& f) { f.dataLen = "160"; },
         ErrorCode::kHeaderLengthMismatch},
        {"internal use short", [](FileParts& f) { f.parts.internalUse.resize(4); },
         ErrorCode::kInvalidInternalUseArea},
        {"no _NVS_TYPE line", [](FileParts& f) { f.nvsLine = ""; },
         ErrorCode::kInvalidFruFileHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileParts file;
        c.change(file);
        LoadRun run(file.text());
        EXPECT_EQ(run.code, c.code) << run.rig.out.text();
    }
}

TEST(FruFileAreas, AHeaderFaultIsReportedThenGives8) {
    // The header fault is printed with its own message, and LoadFruFileAreas then returns
    // kFruHeaderNotRetrieved.
    LoadRun run(kIdBlock + "_FRU ( _DATA_LEN 60\n");
    EXPECT_EQ(run.code, ErrorCode::kFruHeaderNotRetrieved);
    EXPECT_EQ(run.rig.out.text(), "Error, _START_ADDR should be first entry in FRU header info.\n");
}

TEST(FruFileAreas, MultiRecordsAreParsedAndCounted) {
    FileParts file;
    // Only the MultiRecord offset is set: 1 × 8 = byte 8, right after the header.
    file.header = {0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    const Bytes one = test::multiRecord(0x00, false, {1, 2, 3});
    const Bytes two = test::multiRecord(0x01, true, {4, 5});
    Bytes both = one;
    both.insert(both.end(), two.begin(), two.end());
    // This text is built by hand, so the header checksum has to be recomputed here after the
    // offset change.
    file.header[7] = zeroChecksum(std::span(file.header).first(7));
    const std::string text = kIdBlock +
                             "_FRU (\n_START_ADDR 0\n_DATA_LEN 17\n_NVS_TYPE 'IMBDEVICE'\n"
                             "_SEE_COMMON " +
                             sectionText(file.header) + "_SEE_MULTIREC " + sectionText(both);
    // _DATA_LEN 17 means 17h = 23 bytes: the 8-byte header plus records of 5+3 and 5+2 bytes.
    LoadRun run(text);
    ASSERT_EQ(run.code, ErrorCode::kSuccess) << run.rig.out.text();
    ASSERT_EQ(run.image.multiRecords.count(), 2U);
    EXPECT_EQ(run.image.multiRecords.at(1)->data, (Bytes{4, 5}));

    // One byte short of the area.
    LoadRun shortRun(kIdBlock +
                     "_FRU (\n_START_ADDR 0\n_DATA_LEN 18\n_NVS_TYPE 'IMBDEVICE'\n"
                     "_SEE_COMMON " +
                     sectionText(file.header) + "_SEE_MULTIREC " + sectionText(both));
    // _DATA_LEN 18 claims 24 bytes, one more than the records supply, and the load fails.
    EXPECT_EQ(shortRun.code, ErrorCode::kInvalidMultiRecordArea);
}

} // namespace
} // namespace pellam
