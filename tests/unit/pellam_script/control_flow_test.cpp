/*
 * Tests block and flag commands through ScriptRig. These cover IFSET, ELSE and ENDIF nesting and
 * balance, the CPU# digit wildcard, conditions with several names, CLEAR, and PROBE with FOUND.
 * They also show that handlers check their arguments only on lines inside active blocks. Each case
 * runs a script string and compares the returned ErrorCode and the console text.
 */
#include "script/interpreter.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::ScriptRig;

TEST(ScriptControl, IfSetOnCpuHashMatchesOneDigit) {
    const struct {
        const char* set;
        const char* out;
    } cases[] = {{"CPU2", "yes\n"}, {"CPU", "no\n"}, {"CPU12", "no\n"}, {"cpu9", "yes\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ScriptRig s;
        EXPECT_EQ(s.run(std::string("SET ") + c.set +
                        "\nIFSET CPU#\nDISPLAY yes\nELSE\nDISPLAY no\nENDIF\n"),
                  ErrorCode::kSuccess);
        EXPECT_EQ(s.out(), c.out);
    }
}

TEST(ScriptControl, IfSetWithSeveralNamesNeedsThemAll) {
    const struct {
        const char* sets;
        const char* out;
    } cases[] = {
        {"SET A\n", ""},
        {"SET B\n", ""},
        {"SET B\nSET A\n", "both\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sets);
        ScriptRig s;
        // Every name after IFSET must be set, in any order and any case. With only one of them
        // set, or none, the block is skipped.
        EXPECT_EQ(s.run(std::string(c.sets) + "IFSET A b\nDISPLAY both\nENDIF\n"),
                  ErrorCode::kSuccess);
        EXPECT_EQ(s.out(), c.out);
    }
}

TEST(ScriptControl, SecondElseRunsLikeThePartBeforeTheFirst) {
    for (const bool set : {true, false}) {
        SCOPED_TRACE(set);
        ScriptRig s;
        EXPECT_EQ(s.run(std::string(set ? "SET X\n" : "") +
                        "IFSET X\nDISPLAY a\nELSE\nDISPLAY b\nELSE\nDISPLAY c\nENDIF\n"
                        "DISPLAY end\n"),
                  ErrorCode::kSuccess);
        // The first ELSE flips the block and a second ELSE flips it back. With X set, a and c
        // print; without X, only b prints.
        EXPECT_EQ(s.out(), set ? "a\nc\nend\n" : "b\nend\n");
    }
}

TEST(ScriptControl, BlocksInsideAnInactiveBlockStayInactive) {
    ScriptRig s;
    EXPECT_EQ(s.run("SET INNER\n"
                    "IFSET OUTER\n"
                    "  IFSET INNER\n DISPLAY inner-if\n  ELSE\n DISPLAY inner-else\n  ENDIF\n"
                    "  DISPLAY outer\n"
                    "ELSE\n"
                    "  IFSET NOTSET\n DISPLAY no\n  ELSE\n DISPLAY nested-else\n  ENDIF\n"
                    "ENDIF\n"
                    "DISPLAY after\n"),
              ErrorCode::kSuccess);
    // An inner block runs only when the block around it is active. The OUTER branch is skipped
    // whole even though INNER is set, and in the ELSE branch the nested IFSET NOTSET takes its own
    // ELSE.
    EXPECT_EQ(s.out(), "nested-else\nafter\n");
}

TEST(ScriptControl, UnbalancedBlocksAreRefused) {
    const struct {
        const char* script;
        ErrorCode result;
        const char* out;
    } cases[] = {
        {"DISPLAY a\nENDIF\nDISPLAY b\n", ErrorCode::kEndIfWithoutIfSet,
         "a\nError, an IFSET statement must precede the ENDIF statement\n"},
        {"ELSE\n", ErrorCode::kElseWithoutIfSet,
         "Error, an IFSET statement must precede the ELSE statement\n"},
        {"IFSET A\nENDIF\nENDIF\n", ErrorCode::kEndIfWithoutIfSet,
         "Error, an IFSET statement must precede the ENDIF statement\n"},
        {"IFSET A\nIFSET B\nENDIF\nDISPLAY x\n", ErrorCode::kUnmatchedIfSetEndIf,
         "Error, non-matching IfSet and Endif statements\n"},
        {"SET A\nIFSET A\nDISPLAY in\n", ErrorCode::kUnmatchedIfSetEndIf,
         "in\nError, non-matching IfSet and Endif statements\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRig s;
        EXPECT_EQ(s.run(c.script), c.result);
        EXPECT_EQ(s.out(), c.out);
    }
}

TEST(ScriptControl, HandlerChecksApplyOnActiveLinesOnly) {
    // Each line would fail its handler's check if it were run. Inside the inactive IFSET OFF block
    // it is skipped, and the run reaches "ok".
    const std::string lines[] = {"PROMPT \"\"",   "SET",     "FOUND A",           "IFSET",
                                 "CONFIGURATION", "MENU",    "FRUNAME board.fru", "YES A",
                                 "MENUPROMPT",    "PROBE X", "ERRORLEVEL zz"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ScriptRig s;
        // The IFSET line still opens a block of its own.
        const char* close = line == "IFSET" ? "ENDIF\nENDIF\n" : "ENDIF\n";
        EXPECT_EQ(s.run("IFSET OFF\n" + line + "\n" + close + "DISPLAY ok\n"), ErrorCode::kSuccess);
        EXPECT_EQ(s.out(), "ok\n");
    }
}

TEST(ScriptControl, ActiveHandlersReportTheirArgumentFaultsWithoutLineNumber) {
    // Forty characters is too long for a MENU flag name, so that case gives kArgumentTooLong.
    const std::string name40(40, 'N');
    const struct {
        std::string line;
        ErrorCode result;
        const char* message;
    } cases[] = {
        {"SET", ErrorCode::kNoValidArgument,
         "no valid argument found after command in the configuration file"},
        {"CLEAR", ErrorCode::kNoValidArgument,
         "no valid argument found after command in the configuration file"},
        {"CONFIGURATION", ErrorCode::kNoValidArgument,
         "no valid argument found after command in the configuration file"},
        {"DISPLAY", ErrorCode::kNoValidArgument,
         "no valid argument found after command in the configuration file"},
        {"IFSET", ErrorCode::kIfSetWithoutCondition, "no conditional statement found after IFSET"},
        {"MENU", ErrorCode::kNoValidArgument,
         "no valid argument found after command in the configuration file"},
        {"MENU " + name40 + " text", ErrorCode::kArgumentTooLong,
         "argument is too long that follows command in the configuration file"},
        {"FOUND", ErrorCode::kNoValidArgument,
         "no valid argument found after command in the configuration file"},
        {"FOUND A", ErrorCode::kFoundArgumentCount,
         "invalid number of arguments following the FOUND command"},
        {"FOUND A B", ErrorCode::kFoundWithoutProbe,
         "no previous corresponding PROBE for the FOUND command"},
        {"MENUPROMPT", ErrorCode::kMenuPromptWithoutMenu,
         "a MENU statement must precede the MENUPROMPT statement"},
        {"NO B", ErrorCode::kYesNoWithoutPrompt,
         "a PROMPT command must precede the YES and NO commands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptRig s;
        EXPECT_EQ(s.run(c.line + "\nDISPLAY never\n"), c.result);
        // Handler faults print only the Error line, with no line-number message before it, and the
        // following DISPLAY never runs.
        EXPECT_EQ(s.out(), std::string("Error, ") + c.message + "\n");
    }
}

TEST(ScriptControl, ClearRemovesOneSetting) {
    ScriptRig s;
    // CLEAR ignores case and removes one SET at a time. After two SETs and one CLEAR, A is still
    // set. Of the next two CLEARs, the second has nothing left to remove and still succeeds.
    EXPECT_EQ(s.run("SET A\nSET A\nCLEAR a\nIFSET A\nDISPLAY once\nENDIF\n"
                    "CLEAR A\nCLEAR A\nIFSET A\nDISPLAY twice\nENDIF\nBOOT\n"),
              ErrorCode::kSuccess);
    EXPECT_EQ(s.out(), "once\n");
}

TEST(ScriptControl, FoundTakesTheFlagOfTheLastProbe) {
    const struct {
        const char* probe;
        const char* out;
    } cases[] = {{"HIT", "found\n"}, {"MISS", "missing\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        ScriptRig s;
        // The hook stands in for PROBE and records Found for HIT, NotFound otherwise. FOUND then
        // sets its first flag on Found and its second on NotFound.
        s.hooks.probe = [](ScriptInterpreter& script, const ScriptLine& line) {
            script.setProbeResult(line.argument(0) == "HIT" ? ProbeResult::Found
                                                            : ProbeResult::NotFound);
            return ErrorCode::kSuccess;
        };
        EXPECT_EQ(s.run(std::string("PROBE ") + c.probe +
                        "\nFOUND YES_FLAG NO_FLAG\n"
                        "IFSET YES_FLAG\nDISPLAY found\nENDIF\n"
                        "IFSET NO_FLAG\nDISPLAY missing\nENDIF\n"),
                  ErrorCode::kSuccess);
        EXPECT_EQ(s.out(), c.out);
        // The result is used up by FOUND.
        EXPECT_EQ(s.run("PROBE HIT\nFOUND A B\nFOUND A B\n"), ErrorCode::kFoundWithoutProbe);
    }
}

TEST(ScriptControl, ProbeWithoutItsHookEndsTheScriptClearly) {
    ScriptRig s;
    // With no probe hook in the rig, PROBE prints a notice and the run ends with kAlreadyReported
    // before the next line.
    EXPECT_EQ(s.run("PROBE BMC_TYPE\nDISPLAY never\n"), ErrorCode::kAlreadyReported);
    EXPECT_EQ(s.out(), "** The PROBE command is not available in this version.\n"
                       "Error, parsing configuration information\n");
}

} // namespace
} // namespace pellam
