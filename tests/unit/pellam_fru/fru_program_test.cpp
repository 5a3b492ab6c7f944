// Programming runs against the simulated board, with the targets set up as
// the script's FRUNAME, FRUAREA and FRUFIELD lines leave them. The expected
// transcripts were read line by line against the programming rules.
#include "fru/cfru.h"
#include "fru/fru_file.h"
#include "fru_file_text.h"
#include "fru_sim_rig.h"

#include <string>

namespace pellam {
namespace {

using test::Bytes;

// The device's progress lines end in a carriage return and are wiped the
// same way; they are left out of the transcripts.
std::string withoutProgress(const std::string& text) {
    // Copies the text one character at a time. A run that starts with a progress prefix is dropped
    // up to and including its next '\r'. A '\r' followed by one or more spaces and another '\r' is
    // dropped as a wipe. Example: "Reading FRU bytes 5\r\r   \rOK" becomes "OK".
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const bool progress = text.compare(at, 18, "Reading FRU bytes ") == 0 ||
                              text.compare(at, 18, "Writing FRU bytes ") == 0;
        const std::size_t lineEnd = text.find('\r', at + 1);
        // A progress prefix with no later '\r' is kept as ordinary text.
        if (progress && lineEnd != std::string::npos) {
            at = lineEnd + 1;
            continue;
        }
        if (text[at] == '\r') {
            const std::size_t wiped = text.find_first_not_of(' ', at + 1);
            // A lone '\r', or one followed only by spaces up to the end, is kept.
            if (wiped != std::string::npos && wiped > at + 1 && text[wiped] == '\r') {
                at = wiped + 1;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}

// A file with chassis, board, product and three MultiRecords.
test::FileParts boardFile() {
    test::FileParts file;
    // The chassis, board, product and MultiRecord offsets 1, 3, 7 and 0Ch in 8-byte units put them
    // at bytes 8, 24, 56 and 96; the tests below read the device at these positions.
    file.header = {0x01, 0x00, 0x01, 0x03, 0x07, 0x0C, 0x00, 0x00};
    // 78h is 120: the 96 bytes before the MultiRecords plus records of 8, 7 and 9 bytes (a 5-byte
    // header each, plus 3, 2 and 4 data bytes).
    file.dataLen = "78";
    Bytes records = test::multiRecord(0xC0, false, {1, 2, 3});
    for (const Bytes& more :
         {test::multiRecord(0xC1, false, {4, 5}), test::multiRecord(0xC2, true, {6, 7, 8, 9})})
        records.insert(records.end(), more.begin(), more.end());
    file.records = records;
    return file;
}

// Members are built in declaration order, so sim exists before lib and proto take its run context,
// and those two exist before fru.
struct ProgramRig {
    test::FruSimRig sim;
    LibFunct lib{sim.run()};
    CProto proto{sim.run()};
    CFRU fru{lib, proto};

    ProgramRig() {
        // Two blank AT24C02 parts on private bus 03h.
        sim.state.i2c.clear();
        // Two blank 256-byte parts filled with FFh on bus 03h, at the bus and addresses eepromFile
        // names; eeprom(0) is A0h and eeprom(1) is A2h.
        for (const std::uint8_t address : {0xA0, 0xA2})
            sim.state.i2c.push_back({0x03, address, "AT24C02", Bytes(256, 0xFF), false});
    }

    Bytes& bmcFru() { return sim.state.fru.at(0).data; }
    Bytes& eeprom(std::size_t i) { return sim.state.i2c.at(i).data; }

    // What FRUNAME leaves: the header read into a fresh target.
    FruTarget& name(const std::string& text) {
        // Reads only the header into a new target, makes it the adopted target list and returns
        // the current target.
        sim.dos.put("BOARD.FRU", text);
        FruTarget target = defaultFruTarget(sim.run());
        target.fileName = "BOARD.FRU";
        EXPECT_EQ(ReadFruHeader(lib, target), ErrorCode::kSuccess);
        std::list<FruTarget> targets;
        targets.push_back(std::move(target));
        fru.adoptTargets(std::move(targets));
        fru.fileValuesOnly = false; // as the script run leaves it
        return *fru.currentTarget();
    }

    // What FRUAREA leaves for an information area or the MultiRecords.
    void area(FieldListKind kind, std::size_t flag, std::uint8_t action) {
        // Indexed by the kind's value, which relies on Chassis, Board, Product and MultiRecord
        // being 0 to 3 in that order. A list is built only when absent, so values set on it
        // earlier survive.
        FruTarget& t = *fru.currentTarget();
        std::optional<FruFieldList>* fields[] = {&t.chassisFields, &t.boardFields, &t.productFields,
                                                 &t.multiRecordFields};
        std::optional<FruFieldList>& list = *fields[static_cast<std::size_t>(kind)];
        if (!list)
            list = BuildFieldList(kind, sim.run().bmc.newFormat);
        t.areaVerification[flag] = action;
    }
    void header(std::uint8_t action) {
        fru.currentTarget()->headerSelected = true;
        fru.currentTarget()->areaVerification[area_flag::kHeader] = action;
    }

    // The header and the three information areas.
    void everyArea(std::uint8_t action) {
        // Does not touch the MultiRecords.
        header(action);
        area(FieldListKind::Chassis, area_flag::kChassis, action);
        area(FieldListKind::Board, area_flag::kBoard, action);
        area(FieldListKind::Product, area_flag::kProduct, action);
    }

    // Takes the captured output, which clears it for the next check, and strips the progress
    // lines.
    std::string take() { return withoutProgress(sim.out.take()); }
};

// The same without MultiRecords, for the 256-byte EEPROMs on bus 03h at
// A0h and A2h.
test::FileParts eepromFile() {
    test::FileParts file;
    // Product at offset 7 (byte 56) and no MultiRecords. Its 60h data length is 96: an 8-byte
    // header plus 16, 32 and 40 bytes of areas.
    file.header = {0x01, 0x00, 0x01, 0x03, 0x07, 0x00, 0x00, 0x00};
    file.dataLen = "60";
    file.nvsLine = "_NVS_TYPE 'AT24C02'\n_DEV_BUS 03\n";
    file.addressing = "_DEV_ADDRESS A0\n_DEV_ADDRESS A2\n";
    return file;
}

// Programs the whole file into the BMC's FRU device as /FRU does, so that
// the device and the file belong together.
void programWhole(ProgramRig& rig, const std::string& text) {
    // Programs the whole file, then discards its output, clears the programmed flag and forgets
    // the recorded BMC requests, so later checks see only the test's own run.
    rig.sim.dos.put("BOARD.FRU", text);
    FruTarget target = defaultFruTarget(rig.sim.run());
    target.fileName = "BOARD.FRU";
    std::list<FruTarget> targets;
    targets.push_back(std::move(target));
    rig.fru.adoptTargets(std::move(targets));
    ASSERT_EQ(rig.fru.ProgramFruFile(0), ErrorCode::kSuccess) << rig.sim.out.text();
    rig.sim.out.take();
    rig.sim.run().programmed = false;
    rig.sim.bmc().requests.clear();
}

const std::string kQuestion =
    "The FRU header area is different from the FRU file you are trying to program.\n"
    "Note: Only the FRU file data is programmed. You will need to re-run the\n"
    "package in order to modify any of the FRU field information.\n"
    "Would you like to program the file data over the existing FRU data? [Y/N] ";

TEST(ProgramFru, BlankDeviceAskedOnceThenYProgramsBothAddressesFromTheFile) {
    ProgramRig rig;
    test::FileParts file = eepromFile();
    rig.name(file.text());
    rig.header(area_flag::kWrite);
    rig.area(FieldListKind::Chassis, area_flag::kChassis, area_flag::kWrite);
    rig.area(FieldListKind::Board, area_flag::kBoard, area_flag::kWrite);
    rig.area(FieldListKind::Product, area_flag::kProduct, area_flag::kWrite);
    // The transcript below has the question once, so the x does not end the prompt and the Y
    // answers it.
    rig.sim.keyboard.type("xY");

    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    const std::string perAddress = "Loading Common Header Area\n"
                                   "Loading Chassis Area\n"
                                   "Loading Board Area\n"
                                   "Loading Product Area\n"
                                   "FRU File Area(s) successfully loaded into FRU memory.\n"
                                   "\n";
    // Both parts are read (and the question answered) before either is
    // written; each is named again when its writing starts.
    const std::string first = "FRU AT24C02 on bus 03h, Device ID 00h, IPMB address A0h, LUN 00\n";
    const std::string second = "FRU AT24C02 on bus 03h, Device ID 00h, IPMB address A2h, LUN 00\n";
    const std::string blank = "Warning, FRU EEPROM Common Header Area checksum is invalid.\n";
    const std::string firstBackup =
        "FRU backup saved to FRU-AT24C02-03-A0-00-20260101T080000.BIN\n";
    const std::string secondBackup =
        "FRU backup saved to FRU-AT24C02-03-A2-00-20260101T080003.BIN\n";
    // The question follows the first part only; the second part gets its blank-header warning but
    // is not asked again.
    EXPECT_EQ(rig.take(), first + blank + kQuestion + "\n" + second + blank + first + firstBackup +
                              perAddress + second + secondBackup + perAddress);
    EXPECT_TRUE(rig.sim.run().programmed);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Bytes& part = rig.eeprom(i);
        // Header at 0, chassis at 8 to 24 and product at 56 to 96, as the header offsets give.
        EXPECT_EQ(Bytes(part.begin(), part.begin() + 8), file.header);
        EXPECT_EQ(Bytes(part.begin() + 8, part.begin() + 24), file.parts.chassis);
        // The blank part has no date: the board gets the current time.
        EXPECT_EQ(Bytes(part.begin() + 24 + 6, part.begin() + 55),
                  Bytes(file.parts.board.begin() + 6, file.parts.board.end() - 1));
        // The board spans bytes 24 to 56. The check before this skips its first six bytes
        // (version, length, language and the three date bytes) and its checksum at byte 55, since
        // both depend on the current time.
        EXPECT_EQ(Bytes(part.begin() + 56, part.begin() + 96), file.parts.product);
    }
}

TEST(ProgramFru, NToADifferingHeaderEndsWith154AndWritesNothing) {
    // Both settings must fail with the same code and leave the device unchanged; only the one
    // without skipIfDifferent prints the error line.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        ProgramRig rig;
        const Bytes before = rig.bmcFru();
        FruTarget& target = rig.name(boardFile().text());
        target.skipIfDifferent = skip;
        rig.header(area_flag::kWrite);
        rig.area(FieldListKind::Board, area_flag::kBoard, area_flag::kWrite);
        rig.sim.keyboard.type("n");
        EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kHeaderAreaDiffers);
        const std::string report =
            skip ? ""
                 : "Error, file and EEPROM header areas must be identical, but are different\n";
        EXPECT_EQ(rig.take(),
                  "FRU IMBDEVICE on bus FFh, Device ID 00h, IPMB address 20h, LUN 00\n" +
                      kQuestion + "\n" + report);
        EXPECT_EQ(rig.bmcFru(), before);
        EXPECT_FALSE(rig.sim.run().programmed);
    }
}

TEST(ProgramFru, ChassisFieldsThatDoNotFitGive49Then2AndStopTheTarget) {
    ProgramRig rig;
    test::FileParts file = eepromFile();
    rig.name(file.text());
    rig.fru.fileValuesOnly = true; // the two parts are programmed as the file has them
    rig.everyArea(area_flag::kWrite);
    ASSERT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    const Bytes before = rig.eeprom(0);
    rig.take();

    // The chassis serial number is given a text longer than the area holds.
    rig.fru.fileValuesOnly = false;
    // Clears the header selection and drops the board and product lists, leaving the chassis list
    // with the long serial for this run.
    FruTarget& target = *rig.fru.currentTarget();
    target.headerSelected = false;
    target.boardFields.reset();
    target.productFields.reset();
    ASSERT_EQ(SetFieldValue(*target.chassisFields, "S#", "SERIAL-NUMBER-TOO-LONG", true),
              ErrorCode::kSuccess);
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kChassisDataTooLarge);
    // Only the A0h part is named, so the A2h part is never reached after the chassis failure.
    EXPECT_EQ(rig.take(), "FRU AT24C02 on bus 03h, Device ID 00h, IPMB address A0h, LUN 00\n"
                          "Error, chassis FRU data is larger than the chassis FRU area\n"
                          "Nothing was written to the FRU device.\n"
                          "\n");
    EXPECT_EQ(rig.eeprom(0), before);
}

TEST(ProgramFru, WritingMultiRecord2Of3RewritesFrom2On) {
    ProgramRig rig;
    test::FileParts file = boardFile();
    programWhole(rig, file.text());

    // Record 2 grows by two bytes; record 3 moves along.
    Bytes records = test::multiRecord(0xC0, false, {1, 2, 3});
    // Record 2 now carries 4 data bytes (9 in all), making 8 + 9 + 9 = 26 bytes of records and a
    // data length of 7Ah = 122 = 96 + 26.
    for (const Bytes& more : {test::multiRecord(0xC1, false, {4, 5, 0x44, 0x55}),
                              test::multiRecord(0xC2, true, {6, 7, 8, 9})})
        records.insert(records.end(), more.begin(), more.end());
    file.records = records;
    file.dataLen = "7A";
    rig.name(file.text());
    // The flag index counts from the first record, so +1 is record 2, as the "MultiRecord Area 2"
    // line shows.
    rig.area(FieldListKind::MultiRecord, area_flag::kFirstMultiRecord + 1, area_flag::kWrite);
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    // The second program of the device in the same virtual second: the
    // backup takes the next free name.
    EXPECT_EQ(rig.take(), "FRU IMBDEVICE on bus FFh, Device ID 00h, IPMB address 20h, LUN 00\n"
                          "FRU backup saved to FRU-IMBDEVICE-FF-20-00-20260101T080000-1.BIN\n"
                          "Loading MultiRecord Area 2\n"
                          "FRU File Area(s) successfully loaded into FRU memory.\n"
                          "\n");
    const Bytes& device = rig.bmcFru();
    EXPECT_EQ(Bytes(device.begin() + 96, device.begin() + 96 + 26), records);
    // Records 2 and 3 went out; record 1 stayed as it was.
    std::size_t writes = 0;
    // Write requests carry the device id at index 2 and the offset's low byte at index 3. Record 1
    // starts at 96, so no write there means it was left alone; record 2 starts at 104.
    for (const Bytes& request : rig.sim.bmc().matching(0x28, 0x12))
        writes += request.size() > 5 && request[3] == 96 ? 1 : 0;
    EXPECT_EQ(writes, 0U);
}

TEST(ProgramFru, ADifferingBoardSerialUnderCompareIs145) {
    ProgramRig rig;
    test::FileParts file = boardFile();
    programWhole(rig, file.text());
    const Bytes before = rig.bmcFru();

    rig.name(file.text());
    // The serial BSX differs from the BSN the device holds, which must make the board compare fail
    // with nothing written.
    rig.area(FieldListKind::Board, area_flag::kBoard, area_flag::kCompare);
    ASSERT_EQ(SetFieldValue(*rig.fru.currentTarget()->boardFields, "S#", "BSX", true),
              ErrorCode::kSuccess);
    for (const char* code : {"MN", "PN", "P#", "ID"})
        ASSERT_EQ(SetFieldValue(*rig.fru.currentTarget()->boardFields, code, "@DEF", true),
                  ErrorCode::kSuccess);
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kBoardAreaDiffers);
    EXPECT_EQ(rig.take(), "FRU IMBDEVICE on bus FFh, Device ID 00h, IPMB address 20h, LUN 00\n"
                          "Verifying FRU Area(s)...\n"
                          "Error, board areas defined in the file and in memory are different\n"
                          "Error, verification of one or more FRU Area(s) failed.\n"
                          "\n");
    EXPECT_EQ(rig.bmcFru(), before);

    // The same serial number compares clean.
    ASSERT_EQ(SetFieldValue(*rig.fru.currentTarget()->boardFields, "S#", "BSN", true),
              ErrorCode::kSuccess);
    rig.fru.currentTarget()->boardFields->at(2).fetched = false;
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    EXPECT_EQ(rig.take(), "FRU IMBDEVICE on bus FFh, Device ID 00h, IPMB address 20h, LUN 00\n"
                          "Verifying FRU Area(s)...\n"
                          "   FRU Board area Compared Successfully!\n"
                          "Verification of FRU Area(s) Succeeded!\n"
                          "\n");
}

TEST(ProgramFru, ManufacturingDateOfTheFileGoesToTheFirstDeviceOnly) {
    ProgramRig rig;
    test::FileParts file = eepromFile();
    // The second part already holds an image with its own date.
    test::FileParts dated = file;
    // The dated copy addresses only A2h, so the first run writes only the second part, with the
    // board date bytes 55h 66h 77h.
    dated.addressing = "_DEV_ADDRESS A2\n";
    dated.parts.board =
        test::infoArea(4, {0x19, 0x55, 0x66, 0x77},
                       {test::asciiField("Maker"), test::asciiField("Board"),
                        test::asciiField("BSN"), test::asciiField("BPN"), test::asciiField("F1")});
    rig.name(dated.text());
    rig.fru.fileValuesOnly = true;
    rig.everyArea(area_flag::kWrite);
    rig.sim.run().settings.manufacturingDate = true;
    ASSERT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    // Bytes 27 to 30 are the board date: board offset 24 plus version, length and language.
    EXPECT_EQ(Bytes(rig.eeprom(1).begin() + 27, rig.eeprom(1).begin() + 30),
              (Bytes{0x55, 0x66, 0x77}));

    rig.name(file.text());
    rig.fru.fileValuesOnly = true;
    rig.everyArea(area_flag::kWrite);
    rig.sim.run().settings.manufacturingDate = true;
    ASSERT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess) << rig.sim.out.text();
    // After the second run the setting is false; the date checks below show the file's 10h 20h 30h
    // went only to A0h, while A2h kept its own.
    EXPECT_FALSE(rig.sim.run().settings.manufacturingDate);
    EXPECT_EQ(Bytes(rig.eeprom(0).begin() + 27, rig.eeprom(0).begin() + 30),
              (Bytes{0x10, 0x20, 0x30}));
    EXPECT_EQ(Bytes(rig.eeprom(1).begin() + 27, rig.eeprom(1).begin() + 30),
              (Bytes{0x55, 0x66, 0x77}));
}

TEST(ProgramFru, ATargetWithoutAreasWarnsOncePerAddress) {
    ProgramRig rig;
    test::FileParts file = eepromFile();
    rig.name(file.text());
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    const std::string warning =
        "Warning, a FRU file name was found, but no FRU areas were specified\n";
    // With no area selected on either part, the warning appears once for A0h and once for A2h.
    EXPECT_EQ(rig.take(), warning + warning);
}

TEST(VerifyFruAreas, ValidateChecksTheDevicesOwnChecksums) {
    ProgramRig rig;
    test::FileParts file = boardFile();
    programWhole(rig, file.text());
    rig.name(file.text());
    rig.header(area_flag::kValidate);
    rig.area(FieldListKind::Product, area_flag::kProduct, area_flag::kValidate);
    // Flag index 2 is record 3, the last of the three in boardFile.
    rig.area(FieldListKind::MultiRecord, area_flag::kFirstMultiRecord + 2, area_flag::kValidate);
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kSuccess);
    EXPECT_EQ(rig.take(), "FRU IMBDEVICE on bus FFh, Device ID 00h, IPMB address 20h, LUN 00\n"
                          "Verifying FRU Area(s)...\n"
                          "   FRU EEPROM Common Header Area checksum is valid!\n"
                          "   FRU EEPROM Product Area checksum is valid!\n"
                          "   FRU EEPROM MultiRecord Area 3 checksum is valid!\n"
                          "Verification of FRU Area(s) Succeeded!\n"
                          "\n");

    // A fourth record asked for that neither holds ends the verification.
    rig.area(FieldListKind::MultiRecord, area_flag::kFirstMultiRecord + 3, area_flag::kCompare);
    // Flag index 3 asks for a fourth record. The file has three, so the run ends with
    // kInvalidFruArea and the two "**" lines.
    EXPECT_EQ(rig.fru.ProgramFru(), ErrorCode::kInvalidFruArea);
    const std::string out = rig.take();
    EXPECT_NE(out.find("** Unable to process FRUAREA command for MultiRecord Area 4.\n"
                       "** FRU File contains less than 4 Records.\n"
                       "Error, invalid FRU area found in configuration file\n"),
              std::string::npos)
        << out;
}

} // namespace
} // namespace pellam
