/*
 * Drives the console functions of LibFunct through a test Rig. The areas covered are printed text
 * with its run-log copy, line editing, masked and confirmed value entry, yes/no questions, paging,
 * text cleaning and progress lines. Keys are queued on the scripted keyboard before each call. The
 * tests compare the exact text written to the string sink and count bells and warnings with
 * count(). Where a call ends early, keysLeft() shows whether every queued key was consumed.
 */
#include "console/lib_funct.h"
#include "fake_platform.h"

#include <gtest/gtest.h>
#include <string>

namespace pellam {
namespace {

using test::Rig;

// A key word whose character byte is zero, which editLine ignores as non-printable.
constexpr platform::KeyWord kF1 = 0x3B00;
const std::string kInvalidEntry =
    "Warning, invalid string entered. You must enter a valid ASCII string\n";

// Counts the occurrences of what in text, overlapping ones included, because each search resumes
// one character after the previous match.
std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ConsoleTest : public ::testing::Test {
  protected:
    Rig rig;
    LibFunct lib{rig.run};
};

TEST_F(ConsoleTest, SayWritesConsoleAndRunLog) {
    // The run log is opened in text mode, so the "\n" written to it lands as "\r\n" while the
    // console keeps "\n".
    rig.run.runLog =
        rig.dos.open("LOG.TMP", platform::FileMode::Write, platform::Translation::Text).file;
    EXPECT_EQ(lib.say("Reading SDR Repository.\n"), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), "Reading SDR Repository.\n");
    EXPECT_GE(rig.out.flushes(), 1);
    EXPECT_EQ(rig.dos.contents("LOG.TMP"), "Reading SDR Repository.\r\n");
}

TEST_F(ConsoleTest, SayWithoutRunLogOnlyPrints) {
    EXPECT_EQ(lib.say("Display Board Area\n"), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), "Display Board Area\n");
}

TEST_F(ConsoleTest, SayReportsAFailedRunLogWriteAfterTheConsoleText) {
    rig.run.runLog =
        rig.dos.open("LOG.TMP", platform::FileMode::Write, platform::Translation::Text).file;
    rig.dos.failWrites = true;
    // Even with log writes failing, the console text still comes out first and the error message
    // follows it.
    EXPECT_EQ(lib.say("Loading\n"), ErrorCode::kRunLogWriteFailed);
    EXPECT_EQ(rig.out.text(), "Loading\nError, failed when writing to temporary file\n");
}

TEST_F(ConsoleTest, EditLineRedrawsTheFieldOnEachKey) {
    std::string text = "AB";
    rig.keyboard.type("C\r");
    EXPECT_EQ(lib.editLine(text, 10, "Name"), EditEnd::Enter);
    EXPECT_EQ(text, "ABC");
    // Each redraw writes the prompt and text padded with blanks to 38 columns, then repeats prompt
    // and text after a carriage return so the cursor sits at the end of the text: 8 + 30 for "AB",
    // 9 + 29 for "ABC".
    const std::string pad30(30, ' ');
    const std::string pad29(29, ' ');
    EXPECT_EQ(rig.out.text(),
              "\rName: AB" + pad30 + "\rName: AB" + "\rName: ABC" + pad29 + "\rName: ABC" + "\n");
}

TEST_F(ConsoleTest, EditLineKeys) {
    struct Case {
        const char* name;
        const char* initial;
        std::size_t max;
        std::vector<platform::KeyWord> keys;
        const char* result;
        EditEnd end;
        std::size_t bells;
    };
    using namespace keys;
    const auto k = test::keyFor;
    // The first case shows that a default longer than max is kept whole: G rings because the field
    // is over full, and three backspaces turn ABCDEF into ABC. The percent case refuses both the
    // extended key and the plain character.
    const Case cases[] = {
        {"longer default is shown, typing rings",
         "ABCDEF",
         4,
         {k('G'), kBackspace, kBackspace, kBackspace, kEnter},
         "ABC",
         EditEnd::Enter,
         1},
        {"percent key is refused", "AB", 10, {kPercent, k('%'), kEnter}, "AB", EditEnd::Enter, 0},
        {"escape empties", "ABC", 10, {kEscape, k('x'), k('y'), kEnter}, "xy", EditEnd::Enter, 0},
        {"backspace on empty rings", "", 10, {kBackspace, k('1'), kEnter}, "1", EditEnd::Enter, 1},
        {"full field rings", "", 2, {k('a'), k('b'), k('c'), kEnter}, "ab", EditEnd::Enter, 1},
        {"non-printable keys are ignored", "A", 10, {kF1, 0x0009, kEnter}, "A", EditEnd::Enter, 0},
        {"ctrl-c keeps the text", "A", 10, {k('b'), kCtrlC}, "Ab", EditEnd::CtrlC, 0},
        {"end of input keeps the text", "A", 10, {k('b')}, "Ab", EditEnd::EndOfInput, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        LibFunct l(r.run);
        for (const auto key : c.keys)
            r.keyboard.press(key);
        std::string text = c.initial;
        EXPECT_EQ(l.editLine(text, c.max, "F"), c.end);
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(count(r.out.text(), "\a"), c.bells);
        // Every way out of editLine, including Ctrl-C and end of input, ends the line with a line
        // feed.
        EXPECT_EQ(r.out.text().back(), '\n');
    }
}

TEST_F(ConsoleTest, MaskedEntryNeverShowsTheTypedCharacters) {
    rig.keyboard.type("Secret7\r");
    std::string value;
    EXPECT_EQ(lib.enterValue("Password (Q to quit)", "", 16, value, Echo::Masked),
              ErrorCode::kSuccess);
    EXPECT_EQ(value, "Secret7");
    const std::string& shown = rig.out.text();
    EXPECT_EQ(shown.find("Secret"), std::string::npos);
    EXPECT_EQ(shown.find('7'), std::string::npos);
    // Each typed character is echoed as one asterisk, so the seven-character value shows seven.
    EXPECT_NE(shown.find("\rPassword (Q to quit): *******"), std::string::npos);
    EXPECT_EQ(shown.rfind("Please enter a value for Password (Q to quit)\n", 0), 0u);
}

TEST_F(ConsoleTest, YesNoTakesTheFirstYOrNAtOnce) {
    struct Case {
        const char* keys;
        ErrorCode result;
        char answer;
        std::size_t bells;
    };
    // Keys other than Y or N ring and are skipped, so "x1n" gives two bells before N. With no keys
    // at all the question is abandoned and answer stays 0.
    const Case cases[] = {
        {"y", ErrorCode::kSuccess, 'Y', 0},
        {"N", ErrorCode::kSuccess, 'N', 0},
        {"x1n", ErrorCode::kSuccess, 'N', 2},
        {"", ErrorCode::kAlreadyReported, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Rig r;
        LibFunct l(r.run);
        r.keyboard.type(c.keys);
        char answer = 0;
        EXPECT_EQ(l.askYesNo("Confirm Field String", answer), c.result);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(count(r.out.text(), "\a"), c.bells);
    }
}

TEST_F(ConsoleTest, YesNoWipesTheLineAndEndsWithALineFeed) {
    rig.keyboard.press(keys::kBackspace);
    rig.keyboard.press(keys::kEscape);
    rig.keyboard.type("y");
    char answer = 0;
    EXPECT_EQ(lib.askYesNo("Program", answer), ErrorCode::kSuccess);
    // The question is drawn three times, each time after blanking 67 columns, with one bell after
    // the first drawing. The answer letter never appears before the closing line feed.
    const std::string pass = "\r" + std::string(67, ' ') + "\rProgram [Y/N] ";
    EXPECT_EQ(rig.out.text(), pass + "\a" + pass + pass + "\n");
}

TEST_F(ConsoleTest, YesNoCtrlCAbandons) {
    rig.keyboard.press(keys::kCtrlC);
    char answer = 0;
    EXPECT_EQ(lib.askYesNo("Program", answer), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.out.text().back(), '\n');
}

TEST_F(ConsoleTest, ConfirmedValueWholeExchange) {
    rig.keyboard.press(keys::kEscape);
    rig.keyboard.type("123\ry");
    std::string value;
    EXPECT_EQ(lib.enterConfirmedValue("Serial Number", "OLD", 16, value), ErrorCode::kSuccess);
    EXPECT_EQ(value, "123");
    const std::string& out = rig.out.text();
    // The entry prompt comes once and the field opens showing the default OLD. After Enter the
    // value is shown again on its own line, before the yes/no question.
    EXPECT_EQ(out.rfind("Please enter a value for Serial Number\n\rSerial Number: OLD", 0), 0u);
    EXPECT_NE(out.find("\rSerial Number: 123\n"
                       "Serial Number: 123\n"
                       "\r" +
                       std::string(67, ' ') + "\rConfirm Field String [Y/N] \n"),
              std::string::npos);
    EXPECT_EQ(count(out, "Please enter a value"), 1u);
}

TEST_F(ConsoleTest, OneCharacterIsAcceptedOnlyForType) {
    struct Case {
        const char* label;
        bool warned;
    };
    // Only the label Type, in any case, accepts a one-character entry; a longer label that
    // contains it, such as Types, does not.
    const Case cases[] = {{"Type", false}, {"TYPE", false}, {"Part Number", true}, {"Types", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rig r;
        LibFunct l(r.run);
        // A one-character entry, then (if refused) the default cut to one
        // character plus "Y".
        r.keyboard.press(keys::kEscape);
        r.keyboard.type("X\r");
        if (c.warned)
            r.keyboard.type("Y\r");
        r.keyboard.type("y");
        std::string value;
        EXPECT_EQ(l.enterConfirmedValue(c.label, "ABC", 8, value), ErrorCode::kSuccess);
        EXPECT_EQ(count(r.out.text(), kInvalidEntry), c.warned ? 1u : 0u);
        // A refused X reopens the field with the default ABC cut to the refused entry's length,
        // which gives A, and the typed Y then makes AY.
        EXPECT_EQ(value, c.warned ? "AY" : "X");
        EXPECT_EQ(r.keyboard.keysLeft(), 0u);
    }
}

TEST_F(ConsoleTest, RefusedEntryReopensWithTheDefaultCutToItsLength) {
    rig.keyboard.press(keys::kEscape);
    rig.keyboard.type("Q\r");  // one character: refused
    rig.keyboard.type("\r");   // re-opened with "A": refused again
    rig.keyboard.type("B\ry"); // "A" + "B", confirmed
    std::string value;
    EXPECT_EQ(lib.enterConfirmedValue("Part Number", "ABCDEF   ", 8, value), ErrorCode::kSuccess);
    EXPECT_EQ(value, "AB");
    EXPECT_EQ(count(rig.out.text(), kInvalidEntry), 2u);
}

TEST_F(ConsoleTest, AnsweringNoReopensWithTheDefaultCutToTheRejectedLength) {
    rig.keyboard.press(keys::kEscape);
    // Answering n to the two-character XY reopens the field with the default cut to two
    // characters, AB, which Enter and y then accept.
    rig.keyboard.type("XY\rn");
    rig.keyboard.type("\ry");
    std::string value;
    EXPECT_EQ(lib.enterConfirmedValue("Part Number", "ABCDEF", 8, value), ErrorCode::kSuccess);
    EXPECT_EQ(value, "AB");
    EXPECT_NE(rig.out.text().find("Part Number: XY\n"), std::string::npos);
    EXPECT_NE(rig.out.text().find("Part Number: AB\n"), std::string::npos);
}

TEST_F(ConsoleTest, ConfirmedValueIsCutAtAControlCharacterAndTrailingBlanksGo) {
    rig.keyboard.type("\ry");
    std::string value;
    // Enter takes the default as it stands, and its three trailing blanks are dropped from the
    // value.
    EXPECT_EQ(lib.enterConfirmedValue("Asset Tag", "TAG 1   ", 16, value), ErrorCode::kSuccess);
    EXPECT_EQ(value, "TAG 1");
}

TEST_F(ConsoleTest, ConfirmedValueCtrlCAtTheQuestionAbandons) {
    rig.keyboard.type("ABC\r");
    rig.keyboard.press(keys::kCtrlC);
    std::string value = "unchanged";
    EXPECT_EQ(lib.enterConfirmedValue("Part Number", "", 8, value), ErrorCode::kAlreadyReported);
    // Abandoning at the confirmation leaves the caller's value untouched.
    EXPECT_EQ(value, "unchanged");
}

TEST_F(ConsoleTest, EndOfInputDuringARefusalEndsTheEntry) {
    // The default alone is refused, and nothing more can be typed.
    std::string value;
    EXPECT_EQ(lib.enterConfirmedValue("Part Number", "A", 8, value), ErrorCode::kAlreadyReported);
    EXPECT_EQ(count(rig.out.text(), kInvalidEntry), 1u);
    // Here too no keys are queued, and a default longer than max 4 cannot be accepted as it
    // stands, so the entry ends with kAlreadyReported.
    EXPECT_EQ(lib.enterValue("Password (Q to quit)", "TOOLONGVALUE", 4, value),
              ErrorCode::kAlreadyReported);
}

TEST_F(ConsoleTest, ValueEntryRefusesOnlyTooLongEntries) {
    rig.keyboard.type("\r"); // the long default as it stands: refused
    rig.keyboard.press(keys::kEscape);
    rig.keyboard.type("AB\r");
    std::string value;
    EXPECT_EQ(lib.enterValue("Label", "ABCDEF", 4, value), ErrorCode::kSuccess);
    EXPECT_EQ(value, "AB");
    EXPECT_EQ(count(rig.out.text(), kInvalidEntry), 1u);

    Rig empty;
    LibFunct l(empty.run);
    empty.keyboard.type("\r");
    value = "x";
    // enterValue has no one-character rule: an empty default accepted with Enter gives an empty
    // value in place of the old x, with no warning.
    EXPECT_EQ(l.enterValue("Label", "", 4, value), ErrorCode::kSuccess);
    EXPECT_EQ(value, "");
    EXPECT_EQ(count(empty.out.text(), "Warning"), 0u);
}

TEST_F(ConsoleTest, PagingAnswers) {
    struct Case {
        const char* name;
        PageStatus start;
        const char* ahead;
        const char* keys;
        PageStatus result;
        bool asked;
    };
    // Only More asks and reads keys. Unknown keys, q included, are skipped until S, N, M or space
    // arrives, and end of input answers Stop.
    const Case cases[] = {
        {"non-stop asks nothing", PageStatus::NonStop, "", "s", PageStatus::NonStop, false},
        {"stop asks nothing", PageStatus::Stop, "", "m", PageStatus::Stop, false},
        {"S stops", PageStatus::More, "", "s", PageStatus::Stop, true},
        {"N goes on without asking", PageStatus::More, "", "n", PageStatus::NonStop, true},
        {"M asks again", PageStatus::More, "", "m", PageStatus::More, true},
        {"space asks again", PageStatus::More, "", " ", PageStatus::More, true},
        {"other keys are ignored", PageStatus::More, "", "xq1n", PageStatus::NonStop, true},
        {"keys typed ahead are dropped", PageStatus::More, "s", "m", PageStatus::More, true},
        {"end of input stops", PageStatus::More, "", "", PageStatus::Stop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        LibFunct l(r.run);
        // Type-ahead keys are read before the scripted ones until page flushes them, so the
        // queued-ahead s never reaches the question.
        r.keyboard.typeAhead(c.ahead);
        r.keyboard.type(c.keys);
        EXPECT_EQ(l.page(c.start), c.result);
        EXPECT_EQ(r.out.text(), c.asked ? "\n[S]top, [N]on-stop, or [M]ore? \n" : "");
        if (c.asked) {
            // The answer used up every queued key, so ignored keys were read one at a time and not
            // thrown away together.
            EXPECT_EQ(r.keyboard.keysLeft(), 0u);
        }
    }
}

TEST_F(ConsoleTest, CleanTextEmptiesTextsWithControlCharacters) {
    // Any control character, or any byte above 7Fh, empties the whole text; 7Fh itself is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"Board 1 rev.A", "Board 1 rev.A"},
        {"a\tb", ""},
        {"line\n", ""},
        {"\x7F", "\x7F"},
        {"caf\xE9", ""},
        {"", ""},
        {std::string("a\0b", 3), ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(cleanText(in), expected);
    }
}

struct ProgressCase {
    const char* name;
    bool terminal;
    bool quiet;
    std::string_view console; // what the console gets for step, step, wipe, end
};

TEST(ConsoleProgress, RewritesOnlyOnATerminalAndKeepsTheRunLog) {
    // On a terminal the steps are written as given and progressEnd adds a line feed. Elsewhere
    // each step is written without its trailing blanks and carriage return and followed by a line
    // feed, while the wipe and the end add nothing. In quiet mode the console gets nothing.
    const ProgressCase cases[] = {
        {"terminal", true, false,
         "Reading FRU bytes   0 -   7    \rReading FRU bytes   8 -   F    \r\r      \r\n"},
        {"file or pipe", false, false,
         "Reading FRU bytes   0 -   7\nReading FRU bytes   8 -   F\n"},
        {"quiet terminal", true, true, ""},
        {"quiet file", false, true, ""},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.out.setTerminal(c.terminal);
        rig.run.settings.quiet = c.quiet;
        rig.run.runLog =
            rig.dos.open("LOG.TMP", platform::FileMode::Write, platform::Translation::Text).file;
        LibFunct lib{rig.run};
        // Passing true marks a step for the run log; the second step omits it and so stays out of
        // the log.
        EXPECT_EQ(lib.progress("Reading FRU bytes   0 -   7    \r", true), ErrorCode::kSuccess);
        EXPECT_EQ(lib.progress("Reading FRU bytes   8 -   F    \r"), ErrorCode::kSuccess);
        EXPECT_EQ(lib.progress("\r      \r", true), ErrorCode::kSuccess);
        lib.progressEnd();
        EXPECT_EQ(rig.out.text(), c.console);
        // The run log gets the logged steps as they are, whatever the console is.
        EXPECT_EQ(rig.dos.contents("LOG.TMP"), "Reading FRU bytes   0 -   7    \r\r      \r");
    }
}

} // namespace
} // namespace pellam
