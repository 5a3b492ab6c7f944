// The commands that name the programming work: their checks and codes, and
// what they record (seen through the work as it is carried out).
#include "work_fixture.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::WorkRig;

// One script and what running it in a fresh WorkRig must give: the return code, a text the output
// must contain, and whether the BMC is the mBMC.
struct CodeCase {
    const char* name;
    const char* script;
    ErrorCode result;
    const char* printed = ""; // a text the run prints, when not empty
    // When set, the run is switched to the mBMC through onMbmc; TABLENAME and MBMC_RMW are only
    // checked there and pass unchecked on KCS.
    bool mbmc = false;
};

// Each case gets its own WorkRig, so no file, failure setting or recorded call carries over
// between cases.
void runCodeCases(std::span<const CodeCase> cases) {
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorkRig s;
        if (c.mbmc)
            s.onMbmc();
        EXPECT_EQ(s.run(c.script), c.result);
        // An empty printed text skips the output check; on a miss the whole output is shown.
        if (*c.printed != '\0') {
            EXPECT_NE(s.out().find(c.printed), std::string::npos) << s.out();
        }
        // A failing script carries nothing out.
        if (c.result != ErrorCode::kSuccess) {
            // This holds even when the failing line comes late, such as a second FRUAREA, so no
            // service is called until every line has passed.
            EXPECT_EQ(s.calls, std::vector<std::string>{});
        }
    }
}

TEST(FruCommands, CodesOfFruNameAndFruArea) {
    // FRUNAME accepts only IFDIFFSKIP as a second word. Each area may be named once per FRUNAME,
    // and a new FRUNAME starts a fresh set. A third FRUAREA argument leaves the second unchecked.
    // For MULTIREC n, n must be a plain number from 1 up. Plain and compared MULTIREC lines cannot
    // be mixed under one FRUNAME, and each number may appear only once. 17 lies past the
    // verification flags, so it is accepted, marks nothing and only prints a debug line.
    const CodeCase cases[] = {
        {"IFDIFFSKIP accepted", "FRUNAME BOARD.FRU IFDIFFSKIP\n", ErrorCode::kSuccess},
        {"COMPARE after the name", "FRUNAME BOARD.FRU COMPARE\n", ErrorCode::kBadFruNameArgument},
        {"no extension", "FRUNAME BOARD\n", ErrorCode::kNoExtension},
        {"wrong extension", "FRUNAME BOARD.TXT\n", ErrorCode::kInvalidExtension},
        {"blank in the name", "FRUNAME \"BO ARD.FRU\"\n", ErrorCode::kTooManyScriptArguments,
         "line 1"},
        {"missing file", "FRUNAME NONE.FRU\n", ErrorCode::kFruOpenFailed},
        {"SYSTEM needs no file", "FRUNAME system\nFRUAREA BOARD\n", ErrorCode::kSuccess},
        {"not a FRU description", "FRUNAME BAD.FRU\n", ErrorCode::kParsingDescriptionFile},
        {"area before name", "FRUAREA BOARD\n", ErrorCode::kFruNameBeforeArea},
        {"no area", "FRUNAME BOARD.FRU\nFRUAREA\n", ErrorCode::kNoValidArgument},
        {"unknown area", "FRUNAME BOARD.FRU\nFRUAREA FOOTER\n", ErrorCode::kInvalidFruArea},
        {"BOARD twice", "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUAREA board COMPARE\n",
         ErrorCode::kBoardAreaTwice},
        {"HEADER twice", "FRUNAME BOARD.FRU\nFRUAREA HEADER\nFRUAREA HEADER\n",
         ErrorCode::kHeaderAreaTwice},
        {"INTERNALUSE twice", "FRUNAME BOARD.FRU\nFRUAREA INTERNALUSE\nFRUAREA INTERNALUSE\n",
         ErrorCode::kInternalUseAreaTwice},
        {"CHASSIS twice", "FRUNAME BOARD.FRU\nFRUAREA CHASSIS\nFRUAREA CHASSIS\n",
         ErrorCode::kChassisAreaTwice},
        {"PRODUCT twice", "FRUNAME BOARD.FRU\nFRUAREA PRODUCT\nFRUAREA PRODUCT\n",
         ErrorCode::kProductAreaTwice},
        {"the same area for a second FRUNAME",
         "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUNAME PANEL.FRU\nFRUAREA BOARD\n",
         ErrorCode::kSuccess},
        {"WRITE is no second argument", "FRUNAME BOARD.FRU\nFRUAREA CHASSIS WRITE\n",
         ErrorCode::kBadFruAreaArgument},
        {"a third argument hides the second", "FRUNAME BOARD.FRU\nFRUAREA CHASSIS WRITE EXTRA\n",
         ErrorCode::kSuccess},
        {"DMI and SMB accepted", "FRUNAME BOARD.FRU\nFRUAREA CHASSIS DMI\nFRUAREA BOARD SMB\n",
         ErrorCode::kSuccess},
        {"MULTIREC then MULTIREC COMPARE",
         "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 1\nFRUAREA MULTIREC 2 COMPARE\n",
         ErrorCode::kBadFruAreaArgument,
         "** If programming a MULTIREC area, then none can be verified.\n"},
        {"MULTIREC COMPARE then MULTIREC",
         "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 2 VALIDATE\nFRUAREA MULTIREC 1\n",
         ErrorCode::kBadFruAreaArgument, "then none can be verified"},
        {"MULTIREC 1 twice", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 1\nFRUAREA MULTIREC 1\n",
         ErrorCode::kBadFruAreaArgument,
         "** Only one FRUAREA MULTIREC 1 command allowed per FRUNAME command.\n"},
        {"MULTIREC 3 compared twice",
         "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 3 COMPARE\nFRUAREA MULTIREC 3 VALIDATE\n",
         ErrorCode::kBadFruAreaArgument, "Only one FRUAREA MULTIREC 3 command"},
        {"MULTIREC 1 and 2 compared",
         "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 1 COMPARE\nFRUAREA MULTIREC 2 COMPARE\n",
         ErrorCode::kSuccess},
        {"MULTIREC without number", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC\n",
         ErrorCode::kBadFruAreaArgument},
        {"MULTIREC 0", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 0\n", ErrorCode::kBadFruAreaArgument},
        {"MULTIREC negative", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC -1\n",
         ErrorCode::kBadFruAreaArgument},
        {"MULTIREC not a number", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 1A\n",
         ErrorCode::kBadFruAreaArgument},
        {"MULTIREC unknown mode", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 1 WRITE\n",
         ErrorCode::kBadFruAreaArgument},
        {"MULTIREC 17 marks nothing", "FRUNAME BOARD.FRU\nFRUAREA MULTIREC 17\n",
         ErrorCode::kSuccess,
         "DEBUG (SetAreaWrite): Index exceeded size of AreaVerificationFlag[] Array.\n"},
    };
    // Rows expecting kSuccess still run the recording services; only their return code and printed
    // text are checked here.
    runCodeCases(cases);
}

TEST(FruCommands, CodesOfFruAddressAndFruField) {
    // Sixteen FRUADDRESS lines under one FRUNAME are allowed, and the repeats of 0xA0 show that
    // duplicates are not refused. A seventeenth line, even with a new address, gives
    // kTooManyFruAddresses.
    std::string sixteen = "FRUNAME BOARD.FRU\n";
    for (int i = 0; i < 16; ++i)
        sixteen += "FRUADDRESS 0xA0\n";
    const std::string seventeen = sixteen + "FRUADDRESS 0xA2\n";
    // A plain address must be 0x or 0X followed by hex, even and not zero; a bare A0 is refused.
    // After a type word come hex pairs. IMBDEVICE with one pair takes it as the device ID. AT24C02
    // needs bus and address, and three pairs read as LUN, bus and address, with the LUN at most 3.
    // PROCESSOR and unknown types are refused.
    const CodeCase cases[] = {
        {"address before name", "FRUADDRESS 0xA0\n", ErrorCode::kFruNameBeforeAddress},
        {"no address", "FRUNAME BOARD.FRU\nFRUADDRESS\n", ErrorCode::kNoValidArgument},
        {"sixteen addresses", sixteen.c_str(), ErrorCode::kSuccess},
        {"seventeen addresses", seventeen.c_str(), ErrorCode::kTooManyFruAddresses},
        {"without 0x", "FRUNAME BOARD.FRU\nFRUADDRESS A0\n", ErrorCode::kInvalidFruAddressFormat},
        {"not hex", "FRUNAME BOARD.FRU\nFRUADDRESS 0xG0\n", ErrorCode::kInvalidFruAddressFormat},
        {"odd", "FRUNAME BOARD.FRU\nFRUADDRESS 0xA1\n", ErrorCode::kInvalidFruAddress},
        {"zero", "FRUNAME BOARD.FRU\nFRUADDRESS 0X00\n", ErrorCode::kInvalidFruAddress},
        {"device ID", "FRUNAME BOARD.FRU\nFRUADDRESS IMBDEVICE 03\n", ErrorCode::kSuccess},
        {"device ID not hex", "FRUNAME BOARD.FRU\nFRUADDRESS IMBDEVICE 0Z\n",
         ErrorCode::kInvalidDeviceId},
        {"device ID of another type", "FRUNAME BOARD.FRU\nFRUADDRESS AT24C02 01\n",
         ErrorCode::kBadScriptArgument},
        {"bus and address", "FRUNAME BOARD.FRU\nFRUADDRESS AT24C02 03 A0\n", ErrorCode::kSuccess},
        {"IMBDEVICE FF 22", "FRUNAME BOARD.FRU\nFRUADDRESS IMBDEVICE FF 22\n",
         ErrorCode::kInvalidBmcAddress},
        {"IMBDEVICE FE 84", "FRUNAME BOARD.FRU\nFRUADDRESS IMBDEVICE FE 84\n", ErrorCode::kSuccess},
        {"IMBDEVICE 00 FE 22", "FRUNAME BOARD.FRU\nFRUADDRESS IMBDEVICE 00 FE 22\n",
         ErrorCode::kInvalidBmcAddress},
        {"odd address", "FRUNAME BOARD.FRU\nFRUADDRESS IMBDEVICE FF 21\n",
         ErrorCode::kOddDeviceAddress},
        {"bus not hex", "FRUNAME BOARD.FRU\nFRUADDRESS AT24C02 XX A0\n",
         ErrorCode::kBadScriptArgument},
        {"PROCESSOR refused", "FRUNAME BOARD.FRU\nFRUADDRESS PROCESSOR 03 A0\n",
         ErrorCode::kBadScriptArgument},
        {"unknown type", "FRUNAME BOARD.FRU\nFRUADDRESS EEPROM 03 A0\n",
         ErrorCode::kBadScriptArgument},
        {"LUN 4", "FRUNAME BOARD.FRU\nFRUADDRESS AT24C02 04 03 A0\n", ErrorCode::kInvalidLun},
        {"LUN 3", "FRUNAME BOARD.FRU\nFRUADDRESS AT24C02 03 03 A0\n", ErrorCode::kSuccess},
        {"field before area", "FRUNAME BOARD.FRU\nFRUFIELD PN ABC\n", ErrorCode::kAreaBeforeField},
        {"field before name", "FRUFIELD PN ABC\n", ErrorCode::kFruNameBeforeArea},
        {"field of the last target's area",
         "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUNAME PANEL.FRU\nFRUFIELD PN ABC\n",
         ErrorCode::kAreaBeforeField},
        {"code too long", "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUFIELD PNXX ABC\n",
         ErrorCode::kArgumentTooLong},
        {"no code", "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUFIELD\n", ErrorCode::kNoValidArgument},
        {"MD with a value", "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUFIELD MD 0102\n",
         ErrorCode::kArgumentsAfterMfgDate},
        {"MD alone", "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUFIELD md\n", ErrorCode::kSuccess},
        {"PN of one character", "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUFIELD PN X\n",
         ErrorCode::kFieldLengthOne},
        {"CT of one character", "FRUNAME BOARD.FRU\nFRUAREA CHASSIS\nFRUFIELD CT 7\n",
         ErrorCode::kSuccess},
        {"no such field in the area", "FRUNAME BOARD.FRU\nFRUAREA CHASSIS\nFRUFIELD MN ACME\n",
         ErrorCode::kInvalidFruField},
    };
    // The FRUFIELD rows require a FRUAREA under the current FRUNAME and a code of at most two
    // characters. MD takes no value. A one-character value is refused for PN but accepted for CT,
    // and the code must belong to the current area.
    runCodeCases(cases);
}

TEST(WorkCommands, CodesOfFileAndBmcCommands) {
    // SDRNAME takes at most one COMPARE and one of FIRST or LAST after the file name, in either
    // order and any case. MBMC_PGM needs a four-digit hex address followed by two-digit bytes.
    // MBMC_RMW on the mBMC needs three values.
    const CodeCase cases[] = {
        {"SDR alone", "SDRNAME A.SDR\n", ErrorCode::kSuccess},
        {"SDR COMPARE FIRST", "SDRNAME A.SDR COMPARE FIRST\n", ErrorCode::kSuccess},
        {"SDR LAST compare", "SDRNAME A.SDR last compare\n", ErrorCode::kSuccess},
        {"SDR FIRST LAST", "SDRNAME A.SDR FIRST LAST\n", ErrorCode::kBadSdrNameArgument},
        {"SDR COMPARE twice", "SDRNAME A.SDR COMPARE COMPARE\n", ErrorCode::kBadSdrNameArgument},
        {"SDR unknown word", "SDRNAME A.SDR WRITE\n", ErrorCode::kBadSdrNameArgument},
        {"SDR .txt", "SDRNAME A.TXT\n", ErrorCode::kInvalidExtension},
        {"SDR without dot", "SDRNAME ASDR\n", ErrorCode::kNoExtension},
        {"SDR missing", "SDRNAME NONE.SDR\n", ErrorCode::kSdrOpenFailed},
        {"SDR none", "SDRNAME\n", ErrorCode::kNoValidArgument},
        {"TABLENAME on KCS ignored", "TABLENAME NONE.TBL\n", ErrorCode::kSuccess},
        {"TABLENAME on the mBMC", "TABLENAME NONE.TBL\n", ErrorCode::kTblOpenFailed, "", true},
        {"TABLENAME wrong extension", "TABLENAME T.PEF\n", ErrorCode::kInvalidExtension, "", true},
        {"PEFNAME missing", "PEFNAME NONE.PEF\n", ErrorCode::kPefOpenFailed},
        {"PEFNAME none", "PEFNAME\n", ErrorCode::kNoValidArgument},
        {"MBMC_PGM none", "MBMC_PGM\n", ErrorCode::kNoValidArgument},
        {"MBMC_PGM one", "MBMC_PGM 0040\n", ErrorCode::kMbmcPgmArgumentCount},
        {"MBMC_PGM short address", "MBMC_PGM 40 01\n", ErrorCode::kBadScriptArgument},
        {"MBMC_PGM long byte", "MBMC_PGM 0040 001\n", ErrorCode::kBadScriptArgument},
        {"MBMC_RMW on KCS ignored", "MBMC_RMW 0040\n", ErrorCode::kSuccess},
        {"MBMC_RMW two", "MBMC_RMW 0040 0F\n", ErrorCode::kMbmcRmwArgumentCount, "", true},
        {"MBMC_RMW not hex", "MBMC_RMW 00G0 0F 10\n", ErrorCode::kBadScriptArgument, "", true},
        {"inactive lines unchecked",
         "IFSET NOTSET\nFRUNAME NONE.FRU COMPARE\nFRUAREA X\nFRUFIELD MD 1\nSDRNAME X\n"
         "PEFNAME X\nMBMC_PGM 1\nCLEARSDR\nENDIF\n",
         ErrorCode::kSuccess},
    };
    // The last row shows that lines inside an IFSET whose name is not set are not checked, so even
    // a missing FRU file and bad arguments there pass.
    runCodeCases(cases);
}

// What FRU lines record reaches the programming with each target.
TEST(FruCommands, TargetsCarryWhatTheLinesRecorded) {
    // One script with three FRUNAME targets, each handed to prepareFru in script order; the
    // fixture keeps a copy of what the programming saw.
    WorkRig s;
    ASSERT_EQ(s.run("FRUNAME BOARD.FRU\n"
                    "FRUADDRESS 0xA0\n"
                    "FRUADDRESS 0xA4\n"
                    "FRUAREA HEADER\n"
                    "FRUAREA CHASSIS COMPARE\n"
                    "FRUAREA BOARD\n"
                    "FRUFIELD S# @STDIN:ASCII\n"
                    "FRUFIELD MD\n"
                    "FRUFIELD PN\n"
                    "FRUAREA MULTIREC 2 VALIDATE\n"
                    "FRUNAME PANEL.FRU IFDIFFSKIP\n"
                    "FRUADDRESS AT24C02 01 03 A6\n"
                    "FRUNAME SYSTEM\n"
                    "FRUADDRESS IMBDEVICE 02\n"
                    "FRUAREA PRODUCT\n"
                    "FRUFIELD AT \"Asset 7\"\n"),
              ErrorCode::kSuccess)
        << s.out();
    ASSERT_EQ(s.programmed.size(), 3u);

    const FruTarget& board = s.programmed[0];
    EXPECT_EQ(board.fileName, "BOARD.FRU");
    // Addresses fill slots from 0 in the order written; an unused slot stays 0x00.
    EXPECT_EQ(board.addresses[0], 0xA0);
    EXPECT_EQ(board.addresses[1], 0xA4);
    EXPECT_EQ(board.addresses[2], 0x00);
    // FRUAREA HEADER sets headerSelected and marks the header for writing. An area named without a
    // mode gets kWrite, COMPARE gets kCompare, and an area never named stays kNothing.
    EXPECT_TRUE(board.headerSelected);
    EXPECT_EQ(board.areaVerification[area_flag::kHeader], area_flag::kWrite);
    EXPECT_EQ(board.areaVerification[area_flag::kChassis], area_flag::kCompare);
    EXPECT_EQ(board.areaVerification[area_flag::kBoard], area_flag::kWrite);
    EXPECT_EQ(board.areaVerification[area_flag::kProduct], area_flag::kNothing);
    // MULTIREC 2 lands at index kFirstMultiRecord + 1, so record numbers count from 1.
    EXPECT_EQ(board.areaVerification[area_flag::kFirstMultiRecord + 1], area_flag::kValidate);
    // A field list exists for each area named under the target, even one with no FRUFIELD line
    // such as CHASSIS; productFields stays unset because PRODUCT was not named for BOARD.FRU.
    EXPECT_TRUE(board.chassisFields && board.boardFields && board.multiRecordFields);
    EXPECT_FALSE(board.productFields);
    FruFieldList fields = *board.boardFields;
    const FruField* serial = findField(fields, MapFieldCode("S#", true));
    const FruField* date = findField(fields, MapFieldCode("MD", true));
    const FruField* part = findField(fields, MapFieldCode("PN", true));
    ASSERT_TRUE(serial && date && part);
    EXPECT_EQ(serial->value, "@STDIN:ASCII");
    // A FRUFIELD without a value gets a placeholder: MD becomes @CLOCK and PN becomes @DEF. A
    // written value such as @STDIN:ASCII is kept as it stands.
    EXPECT_EQ(date->value, "@CLOCK");
    EXPECT_EQ(part->value, "@DEF");

    const FruTarget& panel = s.programmed[1];
    EXPECT_EQ(panel.fileName, "PANEL.FRU");
    // IFDIFFSKIP sets skipIfDifferent, and with no FRUAREA lines of its own, every area flag of
    // PANEL.FRU is kCompare.
    EXPECT_TRUE(panel.skipIfDifferent);
    for (std::uint8_t flag : panel.areaVerification)
        EXPECT_EQ(flag, area_flag::kCompare);
    // AT24C02 01 03 A6 reads as LUN 01, bus 03 and address A6, with the next address slot left at
    // zero.
    EXPECT_EQ(panel.nvsType, NvsType::At24c02);
    EXPECT_EQ(panel.lun, 0x01);
    EXPECT_EQ(panel.bus, 0x03);
    EXPECT_EQ(panel.addresses[0], 0xA6);
    EXPECT_EQ(panel.addresses[1], 0x00);

    const FruTarget& system = s.programmed[2];
    // The name SYSTEM opens no file and sets deviceAsFile; FRUADDRESS IMBDEVICE 02 gives device ID
    // 2.
    EXPECT_EQ(system.fileName, "SYSTEM");
    EXPECT_TRUE(system.deviceAsFile);
    EXPECT_EQ(system.deviceId, 0x02);
    fields = *system.productFields;
    const FruField* asset = findField(fields, MapFieldCode("AT", true));
    ASSERT_TRUE(asset);
    // The quotes around "Asset 7" are removed and the inner blank is kept.
    EXPECT_EQ(asset->value, "Asset 7");
}

// Every SDRNAME line lands in one pass with its compare mark; without
// FIRST or LAST the messaging flag of the BMC decides.
TEST(WorkCommands, SdrPassesFollowTheWordsAndTheMessagingFlag) {
    // Traced from the rows: with the flag on, A COMPARE and the plain B join the FIRST pass after
    // B FIRST's place in script order, giving A, B, B, then A LAST. With it off, they join the
    // LAST pass, giving B FIRST, then A, A, B.
    const struct {
        bool ipmi10;
        const char* calls;
    } cases[] = {
        {true, "sdr A.SDR\nsdr B.SDR\nsdr B.SDR\nsdr A.SDR\n"},
        {false, "sdr B.SDR\nsdr A.SDR\nsdr A.SDR\nsdr B.SDR\n"},
    };
    for (const auto& c : cases) {
        // Every file is parsed first, in the order it is written.
        std::string checked = c.calls;
        // Builds the expected check calls by replacing each "sdr " with "check " in the expected
        // list. The run must therefore show all four checks, in the same order as the sdr calls,
        // before the first sdr call.
        for (std::size_t at = 0; (at = checked.find("sdr ", at)) != std::string::npos;)
            checked.replace(at, 4, "check ");
        SCOPED_TRACE(c.ipmi10);
        WorkRig s;
        // The flag is set on the run's BMC record before the script runs; it decides which pass
        // takes the lines that carry neither FIRST nor LAST.
        s.rig.run.bmc.ipmi10Messaging = c.ipmi10;
        ASSERT_EQ(s.run("SDRNAME A.SDR COMPARE\n"
                        "SDRNAME B.SDR FIRST\n"
                        "SDRNAME A.SDR LAST\n"
                        "SDRNAME B.SDR\n"),
                  ErrorCode::kSuccess);
        EXPECT_EQ(s.callText(), checked + c.calls);
        // Only the line with COMPARE compares.
        const std::vector<bool> compare = c.ipmi10 ? std::vector<bool>{true, false, false, false}
                                                   : std::vector<bool>{false, true, false, false};
        // sdrCompare records the run's compareOnly as each file is programmed, so COMPARE turns it
        // on only around its own file; the next check shows it is off again after the run.
        EXPECT_EQ(s.sdrCompare, compare);
        EXPECT_FALSE(s.rig.run.compareOnly);
    }
}

TEST(WorkCommands, TablesAreRecordedOnlyOnTheMbmc) {
    for (const bool mbmc : {false, true}) {
        SCOPED_TRACE(mbmc);
        WorkRig s;
        if (mbmc)
            s.onMbmc();
        ASSERT_EQ(s.run("SET BOARD2\nTABLENAME T.TBL\nPEFNAME P.PEF\n"), ErrorCode::kSuccess);
        // On the mBMC, TABLENAME is checked and programmed with the SET names passed along as
        // +BOARD2, and a relock follows before PEF. On KCS only the PEF file is checked and
        // programmed. Either way, every check comes before any programming.
        EXPECT_EQ(s.callText(),
                  mbmc ? "check T.TBL\ncheck P.PEF\ntbl T.TBL +BOARD2\nrelock\npef P.PEF\n"
                       : "check P.PEF\npef P.PEF\n");
    }
}

} // namespace
} // namespace pellam
