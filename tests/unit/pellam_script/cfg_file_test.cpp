/*
 * Runs the configuration-script interpreter end to end through ScriptRig and WorkRig. Each test
 * feeds script text, and sometimes keys or replacement hooks, then checks the returned ErrorCode,
 * the console text, files in the rig's DOS model and the run's exit override. The tests fix the
 * order of messages for load and parse failures: a message with the line number comes first, then
 * one tied to the specific code. They also cover the CFG.TMP listing, which is written only when
 * runLog is set and has a fallback path, the detection step, the ERRORLEVEL rules and the
 * allocation trace. The second namespace checks the default FRU target and the NVS type name
 * table.
 */
#include "script/interpreter.h"
#include "work_fixture.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::ScriptRig;
using test::WorkRig;

// Quotes only group blank-separated words into one argument, and the console shows the text
// without them.
TEST(CfgFile, QuotedMenuTitleWithBlanksPrintsWithoutQuotes) {
    ScriptRig s;
    EXPECT_EQ(s.run("menutitle \"Board menu\"\n"), ErrorCode::kSuccess);
    EXPECT_EQ(s.out(), "Board menu\n");
}

// A // inside quotes stays as text. Outside quotes it cuts the line even with no blank before it.
// A line holding only a comment prints nothing, and CONFIGURATION prints its name after a loading
// notice.
TEST(CfgFile, DoubleSlashInsideQuotesIsTextOutsideIsAComment) {
    ScriptRig s;
    EXPECT_EQ(s.run("DISPLAY \"see http://board // rev\"\n"
                    "DISPLAY before//after\n"
                    "  // a comment line\n"
                    "CONFIGURATION Rack1 // name\n"),
              ErrorCode::kSuccess);
    EXPECT_EQ(s.out(), "see http://board // rev\n"
                       "before\n"
                       "Loading configuration file: Rack1\n");
}

TEST(CfgFile, MissingFileIsReportedWithItsOwnCode) {
    ScriptRig s;
    // runConfigurationScript is called directly with a name that is not in the rig's DOS model.
    // The open fails before any parsing, so the run returns kCfgOpenFailed rather than a
    // read-problem code.
    EXPECT_EQ(runConfigurationScript(s.rig.lib, "NONE.CFG", s.hooks), ErrorCode::kCfgOpenFailed);
    EXPECT_EQ(s.out(), "Error, failed to open the specified configuration file\n");
}

TEST(CfgFile, LoadFailureShowsTheLineNumberThenTheReadProblem) {
    ScriptRig s;
    // Empty and comment lines count: HELLO is physical line 4.
    EXPECT_EQ(s.run("DISPLAY one\n\n// note\nHELLO there\nDISPLAY two\n"),
              ErrorCode::kScriptReadProblem);
    // The first message names the physical line of the unknown command, and the second is the text
    // tied to kScriptReadProblem.
    EXPECT_EQ(s.out(), "Error, invalid command found in the configuration file on line 4\n"
                       "Error, problem in reading configuration file\n");
}

// Each case breaks a different parse rule. The two messages differ only in their second line, and
// every case returns kAlreadyReported because both are printed before the code comes back.
TEST(CfgFile, ParseFailureShowsTheLineNumberThenItsOwnCode) {
    const struct {
        const char* script;
        const char* messages;
    } cases[] = {
        {"DISPLAY ok\nMENUX A\n",
         "Error, invalid command found in the configuration file on line 2\n"
         "Error, invalid configuration file string found\n"},
        {"\nDISPLAY \"open\n",
         "Error, invalid command found in the configuration file on line 2\n"
         "Error, matching quote missing after command in the configuration file\n"},
        {"DISPLAY \"\n", "Error, invalid command found in the configuration file on line 1\n"
                         "Error, non-matching quotes found on configuration line\n"},
        {"SET A B\n", "Error, invalid command found in the configuration file on line 1\n"
                      "Error, too many arguments found after command in the configuration file\n"},
        {"DISPLAY x\"y\n", "Error, invalid command found in the configuration file on line 1\n"
                           "Error, parsing configuration line \n"},
        {"SET ABCDEFGHIJKLMNOPQRSTUVWXYZ123456\n",
         "Error, invalid command found in the configuration file on line 1\n"
         "Error, exceeded maximum argument length\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRig s;
        // runLog is on in every case, so the missing CFG.TMP shows that parsing stops before the
        // listing would be opened.
        s.rig.run.settings.runLog = true;
        EXPECT_EQ(s.run(c.script), ErrorCode::kAlreadyReported);
        EXPECT_EQ(s.out(), c.messages);
        // Nothing runs and no listing is written after a parse failure.
        EXPECT_FALSE(s.rig.dos.exists("CFG.TMP"));
    }
}

TEST(CfgFile, InvalidCharacterIsAParseFailure) {
    ScriptRig s;
    // \x07 is a control character inside quotes. Quoting does not spare it from the character
    // check, and it is reported like the other parse failures.
    EXPECT_EQ(s.run("DISPLAY \"bell\x07\"\n"), ErrorCode::kAlreadyReported);
    EXPECT_EQ(s.out(), "Error, invalid command found in the configuration file on line 1\n"
                       "Error, an invalid character was found on line\n");
}

TEST(CfgFile, ListingGoesToCfgTmpWithTheRunLogFlag) {
    ScriptRig s;
    s.rig.run.settings.runLog = true;
    EXPECT_EQ(s.run("menutitle \"Board menu\" // title\n"
                    "  SET CPU2\n"
                    "MENU A \"\"\n"
                    "IFSET CPU2 \"B\"\n"
                    "ENDIF\n"),
              ErrorCode::kSuccess);
    // Each listed line is the command and then each argument, each followed by one blank, with a
    // CRLF ending. Quotes, comments and leading blanks are dropped, and an empty quoted argument
    // still adds its blank: MENU A "" becomes MENU, blank, A, blank, blank.
    EXPECT_EQ(s.rig.dos.contents("CFG.TMP"), "menutitle Board menu \r\n"
                                             "SET CPU2 \r\n"
                                             "MENU A  \r\n"
                                             "IFSET CPU2 B \r\n"
                                             "ENDIF \r\n");
    // The listing is not shown on the console.
    EXPECT_EQ(s.out(), "Board menu\n1. \n");
}

TEST(CfgFile, WithoutTheRunLogFlagNoListingIsWritten) {
    ScriptRig s;
    EXPECT_EQ(s.run("SET A\n"), ErrorCode::kSuccess);
    EXPECT_EQ(s.rig.dos.files.size(), 1u); // only the script itself
}

TEST(CfgFile, ListingFallsBackToTheRootOfDriveC) {
    ScriptRig s;
    // The working directory is \WORK and the relative CFG.TMP fails to open, so the listing goes
    // to C:\CFG.TMP and the run still succeeds.
    s.rig.dos.cwd = "\\WORK";
    s.rig.run.settings.runLog = true;
    s.rig.dos.failOpen("CFG.TMP");
    EXPECT_EQ(s.run("SET A\n"), ErrorCode::kSuccess);
    EXPECT_EQ(s.rig.dos.contents("C:\\CFG.TMP"), "SET A \r\n");
}

TEST(CfgFile, ListingThatCannotBeOpenedEndsTheRun) {
    ScriptRig s;
    s.rig.dos.cwd = "\\WORK";
    s.rig.run.settings.runLog = true;
    s.rig.dos.failOpen("CFG.TMP");
    s.rig.dos.failOpen("C:\\CFG.TMP");
    // When both listing paths fail, the run stops with kCfgLogOpenFailed before any script line is
    // carried out, so "never" is not printed.
    EXPECT_EQ(s.run("DISPLAY never\n"), ErrorCode::kCfgLogOpenFailed);
    EXPECT_EQ(s.out(), "Error, failed to open CFG.TMP file\n");
}

TEST(CfgFile, DetectionFailureIsReportedAndNothingIsInterpreted) {
    ScriptRig s;
    int detections = 0;
    // The hook returns kAlreadyReported, yet the run turns that into kBmcNotDetected and prints
    // its own message. The hook is called once and no line is interpreted.
    s.hooks.detect = [&](RunContext&) {
        ++detections;
        return ErrorCode::kAlreadyReported;
    };
    EXPECT_EQ(s.run("DISPLAY never\n"), ErrorCode::kBmcNotDetected);
    EXPECT_EQ(detections, 1);
    EXPECT_EQ(s.out(), "Error, could not detect BMC through ISA/SMBUS driver\n");
}

TEST(CfgFile, ScriptWithoutCommandsEndsBeforeDetection) {
    ScriptRig s;
    bool detected = false;
    s.hooks.detect = [&](RunContext&) {
        detected = true;
        return ErrorCode::kSuccess;
    };
    // A script made only of comments and blank lines returns success before the detect hook is
    // reached, and prints nothing.
    EXPECT_EQ(s.run("// nothing here\n\n"), ErrorCode::kSuccess);
    EXPECT_FALSE(detected);
    EXPECT_EQ(s.out(), "");
}

TEST(CfgFile, CollectedWorkIsCarriedOutOnlyAfterACleanInterpretation) {
    for (const bool clean : {true, false}) {
        SCOPED_TRACE(clean);
        WorkRig s;
        // WorkRig records the work that commands collect, and callText lists it. In the unclean
        // case, SET with no argument fails after PEFNAME has collected its check and pef steps,
        // and none of them are carried out.
        s.run(clean ? "PEFNAME P.PEF\nSET A\n" : "PEFNAME P.PEF\nSET\n");
        EXPECT_EQ(s.callText(), clean ? "check P.PEF\npef P.PEF\n" : "");
    }
}

TEST(CfgFile, ErrorLevelSetsTheOverrideAndEndsSilently) {
    const struct {
        const char* value;
        std::uint8_t override;
    } cases[] = {{"0x07", 7}, {"0X1f", 0x1F}, {"FE", 0xFE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ScriptRig s;
        // A non-zero value is stored as exitOverride and returned through fromNumber. The
        // following lines are skipped with no message, so only "first" appears.
        EXPECT_EQ(s.run(std::string("DISPLAY first\nERRORLEVEL ") + c.value + "\nDISPLAY never\n"),
                  fromNumber(c.override));
        EXPECT_EQ(s.rig.run.exitOverride, c.override);
        EXPECT_EQ(s.out(), "first\n");
    }
}

// Zero, written as 00 or 0x00, leaves the override at 0 and the script goes on. One digit (7, 0x7)
// or a non-hex digit (G1) gives kInvalidCommandLine, and no value at all gives kNoValidArgument.
TEST(CfgFile, ErrorLevelZeroGoesOnAndBadValuesAreRefused) {
    const struct {
        const char* line;
        ErrorCode result;
        const char* out;
    } cases[] = {
        {"ERRORLEVEL 00", ErrorCode::kSuccess, "after\n"},
        {"ERRORLEVEL 0x00", ErrorCode::kSuccess, "after\n"},
        {"ERRORLEVEL 7", ErrorCode::kInvalidCommandLine,
         "Error, invalid command line parameter(s)\n"},
        {"ERRORLEVEL 0x7", ErrorCode::kInvalidCommandLine,
         "Error, invalid command line parameter(s)\n"},
        {"ERRORLEVEL G1", ErrorCode::kInvalidCommandLine,
         "Error, invalid command line parameter(s)\n"},
        {"ERRORLEVEL", ErrorCode::kNoValidArgument,
         "Error, no valid argument found after command in the configuration file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptRig s;
        EXPECT_EQ(s.run(std::string(c.line) + "\nDISPLAY after\n"), c.result);
        EXPECT_EQ(s.rig.run.exitOverride, 0);
        EXPECT_EQ(s.out(), c.out);
    }
}

TEST(CfgFile, ErrorLevelInAnInactiveBlockIsIgnored) {
    ScriptRig s;
    // The ERRORLEVEL line sits in a block whose flag is never set, so it neither sets the override
    // nor ends the run.
    EXPECT_EQ(s.run("IFSET NEVER\nERRORLEVEL 0x07\nENDIF\nDISPLAY after\n"), ErrorCode::kSuccess);
    EXPECT_EQ(s.rig.run.exitOverride, 0);
    EXPECT_EQ(s.out(), "after\n");
}

TEST(CfgFile, AllocationTraceShowsTheScriptObject) {
    ScriptRig s;
    s.rig.run.settings.allocationTrace = true;
    s.run("SET A\n");
    // rfind starting at position 0 can only match at the very start, so this checks that the
    // output begins with the allocation line.
    EXPECT_EQ(s.out().rfind("Allocating 0x", 0), 0u);
    EXPECT_NE(s.out().find("\nDeallocating 0x"), std::string::npos);
}

// Every record the run creates shows when it is created and when it goes:
// the script object, the three line records, the FRU context, the two menu
// entries (released at MENUPROMPT) and the two flags (one released by
// CLEAR, the other at the end).
TEST(CfgFile, AllocationTraceShowsLineMenuAndFlagRecords) {
    ScriptRig s;
    s.rig.run.settings.allocationTrace = true;
    // The second argument is the typed keys. The key 2 picks TWO at MENUPROMPT, and that flag is
    // the one CLEAR TWO later removes.
    s.run("MENU ONE\nMENU TWO\nMENUPROMPT\nSET KEEP\nCLEAR TWO\n", "2");
    const std::string& out = s.out();
    std::size_t created = 0;
    std::size_t released = 0;
    // Searching again from at + 1 counts each line once. "Deallocating 0x" has a lower-case a, so
    // it never adds to the "Allocating 0x" count.
    for (std::size_t at = out.find("Allocating 0x"); at != std::string::npos;
         at = out.find("Allocating 0x", at + 1))
        ++created;
    for (std::size_t at = out.find("Deallocating 0x"); at != std::string::npos;
         at = out.find("Deallocating 0x", at + 1))
        ++released;
    // Script, 5 lines, FRU context, 2 menu entries, 2 flags.
    EXPECT_EQ(created, 1u + 5u + 1u + 2u + 2u) << out;
    // Every recorded allocation has a matching release, so no record outlives the run.
    EXPECT_EQ(released, created) << out;
    // The menu entries go before the flag they chose is added.
    const std::size_t chosen = out.find("2. TWO\n");
    ASSERT_NE(chosen, std::string::npos);
    EXPECT_NE(out.find("Deallocating 0x", chosen), std::string::npos);
}

} // namespace
} // namespace pellam

namespace pellam::test {
namespace {

// The first FRUNAME fills the target the run starts with: at the defaults
// of the interface the run found.
TEST(CfgFile, InterpretationStartsWithOneDefaultFruTarget) {
    // The same FRUNAME line runs once for each interface kind. The programmed target has that
    // kind's address in both controller and the first address slot, and the other fields have
    // fixed values.
    for (const InterfaceKind kind : {InterfaceKind::Kcs, InterfaceKind::Mbmc}) {
        SCOPED_TRACE(kind == InterfaceKind::Kcs ? "KCS" : "mBMC");
        WorkRig s;
        s.rig.run.bmc.interfaceKind = kind;
        const std::uint8_t address = kind == InterfaceKind::Kcs ? 0x20 : 0x84;
        EXPECT_EQ(s.run("FRUNAME SYSTEM\n"), ErrorCode::kSuccess);
        ASSERT_EQ(s.programmed.size(), 1u);
        const FruTarget& target = s.programmed[0];
        EXPECT_EQ(target.nvsType, NvsType::ImbDevice);
        EXPECT_EQ(target.controller, address);
        EXPECT_EQ(target.addresses[0], address);
        EXPECT_EQ(target.addresses[1], 0x00);
        EXPECT_EQ(target.bus, 0xFF);
        EXPECT_EQ(target.deviceId, 0x00);
        EXPECT_EQ(target.lun, 0x00);
        EXPECT_EQ(target.startAddress, (std::array<std::uint8_t, 2>{0x00, 0x00}));
        EXPECT_EQ(target.dataLength, (std::array<std::uint8_t, 2>{0x01, 0x00}));
    }
}

TEST(FruTarget, NvsTypeNamesInTableOrderAndUnknown) {
    const struct {
        const char* name;
        NvsType type;
    } cases[] = {{"IMBDEVICE", NvsType::ImbDevice},
                 {"ds1624s", NvsType::Ds1624s},
                 {"At24C02", NvsType::At24c02},
                 {"MBMC_FRU", NvsType::MbmcFru},
                 {"PEF_TABLE", NvsType::PefTable},
                 {"EEPROM", NvsType::Unknown},
                 {"", NvsType::Unknown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lookup ignores case, as ds1624s and At24C02 show. A name not in the table, including the
        // empty string, gives Unknown.
        EXPECT_EQ(nvsTypeFromName(c.name), c.type);
    }
    // Unknown's numeric value is fixed at 18, so any change to the enumerators before it fails
    // here.
    EXPECT_EQ(static_cast<int>(NvsType::Unknown), 18);
}

} // namespace
} // namespace pellam::test
