/*
 * Tests MENU with MENUPROMPT and PROMPT with YES and NO through ScriptRig, using typed keys. The
 * tests show which keys pick an entry or answer, which are skipped, and which are left unread.
 * They also cover how a menu or prompt closes after use, the nine-entry limit, and how running out
 * of keys ends the script instead of waiting.
 */
#include "script_fixture.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::ScriptRig;

// There are three entries, and the middle one has no text, so its flag name is shown. The IFSET
// lines then show which flag the chosen digit set.
constexpr const char* kBoardMenu = "MENUTITLE \"Select the board\"\n"
                                   "MENU S2600A \"Two sockets\"\n"
                                   "MENU S1200B\n"
                                   "MENU S4800C \"Four sockets\"\n"
                                   "MENUPROMPT\n"
                                   "IFSET S2600A\nDISPLAY chose-A\nENDIF\n"
                                   "IFSET S1200B\nDISPLAY chose-B\nENDIF\n"
                                   "IFSET S4800C\nDISPLAY chose-C\nENDIF\n";

TEST(ScriptMenu, OnlyTheOfferedDigitsChooseAnEntry) {
    const struct {
        const char* keys;
        const char* chosen;
        std::size_t keysLeft;
    } cases[] = {
        {"1", "chose-A\n", 0}, {"2", "chose-B\n", 0},     {"x0429", "chose-B\n", 1},
        {"3", "chose-C\n", 0}, {" 93y1", "chose-C\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ScriptRig s;
        EXPECT_EQ(s.run(kBoardMenu, c.keys), ErrorCode::kSuccess);
        EXPECT_EQ(s.out(), std::string("Select the board\n"
                                       "1. Two sockets\n"
                                       "2. S1200B\n"
                                       "3. Four sockets\n") +
                               c.chosen);
        EXPECT_EQ(s.rig.keyboard.keysLeft(), c.keysLeft);
    }
}

TEST(ScriptMenu, MenuPromptEmptiesTheMenu) {
    ScriptRig s;
    EXPECT_EQ(s.run("MENU A\nMENUPROMPT\nMENU B\nMENU C\nMENUPROMPT\n"
                    "IFSET A C\nDISPLAY both\nENDIF\nMENUPROMPT\n",
                    "12"),
              ErrorCode::kMenuPromptWithoutMenu);
    // Each MENUPROMPT empties the list, so numbering starts again at 1. Keys 1 and 2 set A and
    // then C, and the third MENUPROMPT, with no new MENU, fails.
    EXPECT_EQ(s.out(), "1. A\n1. B\n2. C\nboth\n"
                       "Error, a MENU statement must precede the MENUPROMPT statement\n");
}

TEST(ScriptMenu, EmptyMenuFlagOffersNothing) {
    ScriptRig s;
    // A MENU whose flag is the empty string adds no entry and prints nothing, so MENUPROMPT finds
    // no menu.
    EXPECT_EQ(s.run("MENU \"\" \"hidden\"\nMENUPROMPT\n"), ErrorCode::kMenuPromptWithoutMenu);
    EXPECT_EQ(s.out(), "Error, a MENU statement must precede the MENUPROMPT statement\n");
}

TEST(ScriptMenu, TenthMenuIsRefused) {
    std::string script;
    std::string shown;
    for (int i = 1; i <= 10; ++i)
        script += "MENU F" + std::to_string(i) + "\n";
    for (int i = 1; i <= 9; ++i)
        shown += std::to_string(i) + ". F" + std::to_string(i) + "\n";
    ScriptRig s;
    // The first nine MENU lines print their entries, and the tenth fails with kTooManyMenus before
    // MENUPROMPT runs. The typed 9 is therefore never read.
    EXPECT_EQ(s.run(script + "MENUPROMPT\n", "9"), ErrorCode::kTooManyMenus);
    EXPECT_EQ(s.out(),
              shown + "Error, only up to nine MENU commands may precede the MENUPROMPT command\n");
    EXPECT_EQ(s.rig.keyboard.keysLeft(), 1u);
}

TEST(ScriptMenu, NineEntriesAcceptTheDigitNine) {
    std::string script;
    for (int i = 1; i <= 9; ++i)
        script += "MENU F" + std::to_string(i) + "\n";
    ScriptRig s;
    // Nine entries is within the limit, and 9 picks the last one.
    EXPECT_EQ(s.run(script + "MENUPROMPT\nIFSET F9\nDISPLAY nine\nENDIF\n", "9"),
              ErrorCode::kSuccess);
    // The last five characters are the DISPLAY text and its newline.
    EXPECT_EQ(s.out().substr(s.out().size() - 5), "nine\n");
}

TEST(ScriptMenu, EndOfInputEndsTheScriptInsteadOfWaiting) {
    ScriptRig s;
    // x is skipped and then no keys remain. The menu prints a blank line and an input-ended
    // notice, and the run returns kAlreadyReported with the parsing message.
    EXPECT_EQ(s.run("MENU A\nMENU B\nMENUPROMPT\nDISPLAY never\n", "x"),
              ErrorCode::kAlreadyReported);
    EXPECT_EQ(s.out(), "1. A\n2. B\n"
                       "\n** Input ended while the script was waiting for a key.\n"
                       "Error, parsing configuration information\n");
}

// NO names the empty flag, so answering N sets nothing and leaves CHASSIS unset.
constexpr const char* kQuestion = "PROMPT \"Program the chassis area?\"\n"
                                  "YES CHASSIS\n"
                                  "NO \"\"\n"
                                  "IFSET CHASSIS\nDISPLAY chassis\nELSE\nDISPLAY skipped\nENDIF\n";

TEST(ScriptPrompt, YesSetsTheNamedFlagAndAnEmptyNoSetsNothing) {
    const struct {
        const char* keys;
        const char* answer;
        std::size_t keysLeft;
    } cases[] = {
        {"y", "chassis\n", 0}, {"Y", "chassis\n", 0},     {"n", "skipped\n", 0},
        {"N", "skipped\n", 0}, {"q1 ny", "skipped\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ScriptRig s;
        EXPECT_EQ(s.run(kQuestion, c.keys), ErrorCode::kSuccess);
        EXPECT_EQ(s.out(), std::string("Program the chassis area? [Y/N]\n") + c.answer);
        EXPECT_EQ(s.rig.keyboard.keysLeft(), c.keysLeft);
    }
}

TEST(ScriptPrompt, EitherOrderOfThePairAsksOnce) {
    ScriptRig s;
    // YES and NO may come in either order, and the question is asked once for the pair. In the
    // second pair the bare YES fails its argument check, and no input-ended notice appears,
    // although no key was left.
    EXPECT_EQ(s.run("PROMPT Again?\nNO SKIP\nYES GO\nIFSET SKIP\nDISPLAY skip\nENDIF\n"
                    "PROMPT More?\nYES ONE\nYES\n",
                    "n"),
              ErrorCode::kNoValidArgument);
    EXPECT_EQ(s.out(), "Again? [Y/N]\nskip\nMore? [Y/N]\n"
                       "Error, no valid argument found after command in the configuration file\n");
}

TEST(ScriptPrompt, PairClosesThePrompt) {
    ScriptRig s;
    // Once both YES and NO have appeared the prompt is closed, so a further YES fails as having no
    // PROMPT.
    EXPECT_EQ(s.run("PROMPT Go?\nYES A\nNO B\nYES C\n", "y"), ErrorCode::kYesNoWithoutPrompt);
    EXPECT_EQ(s.out(), "Go? [Y/N]\n"
                       "Error, a PROMPT command must precede the YES and NO commands\n");
}

TEST(ScriptPrompt, EmptyPromptTextIsRefusedOnAnActiveLine) {
    ScriptRig s;
    // Empty question text prints a notice line and then the invalid-argument error, and the run
    // returns kBadScriptArgument.
    EXPECT_EQ(s.run("PROMPT \"\"\n"), ErrorCode::kBadScriptArgument);
    EXPECT_EQ(s.out(), "** Invalid argument following the PROMPT command in configuration file.\n"
                       "Error, invalid argument found in configuration file\n");
}

TEST(ScriptPrompt, EndOfInputEndsTheScriptInsteadOfWaiting) {
    ScriptRig s;
    // x is neither Y nor N, and with no keys left the prompt ends the run the same way the menu
    // does.
    EXPECT_EQ(s.run(kQuestion, "x"), ErrorCode::kAlreadyReported);
    EXPECT_EQ(s.out(), "Program the chassis area? [Y/N]\n"
                       "\n** Input ended while the script was waiting for a key.\n"
                       "Error, parsing configuration information\n");
}

} // namespace
} // namespace pellam
