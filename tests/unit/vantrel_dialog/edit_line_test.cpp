/*
 * Drives editLine through scripted key words against a fake screen and checks the edited text, the
 * code the box ends with, the shared overwrite mode, the scrolling view and the cursor. The
 * fixture builds an EditField at column 5, row 3 and gives each run a fresh ScriptedKeyboard and
 * KeyReader. The TextScreen, and with it the desk's overwrite mode, lasts for the whole test, so
 * one run's Insert affects the next field. Tests that change the mode either set it back or depend
 * on it carrying over.
 */
#include "dialog_fixture.h"
#include "screen/edit_line.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

constexpr platform::KeyWord kInsert = 0x52E0;
constexpr platform::KeyWord kDelete = 0x53E0;
constexpr platform::KeyWord kF2 = 0x3C00;

class EditLineTest : public testing::Test {
  protected:
    // The text goes in through setText after maxLength is set, so an initial text is clipped the
    // same way as typed text ("TOOLONGNAME" becomes "TOOLO").
    EditField field(std::string text, int width = 20, int maxLength = 256) {
        EditField f;
        f.column = 5;
        f.row = 3;
        f.width = width;
        f.maxLength = maxLength;
        f.attr = 0x1F;
        f.setText(std::move(text));
        return f;
    }

    // Runs the box over the keys; returns the code it ended with.
    int run(EditField& f, std::vector<platform::KeyWord> keys) {
        ScriptedKeyboard keyboard(std::move(keys));
        KeyReader reader(keyboard, device);
        return editLine(screen, reader, f);
    }

    FakeScreen device;
    TextScreen screen{device};
};

TEST_F(EditLineTest, FirstPrintableKeyOrBackspaceReplacesTheText) {
    struct Case {
        const char* name;
        std::vector<platform::KeyWord> keys;
        const char* text;
    };
    // A movement key first (End, Left, Home) keeps the initial text for editing in place, but an
    // ignored key such as F2 does not, so the later 'q' still replaces it. Trace for "Left then
    // Backspace": the cursor moves from after "MASTER.SEL" to before the final L, and Backspace
    // removes the E before it, giving "MASTER.SL".
    const Case cases[] = {
        {"a letter", {ch('x')}, "x"},
        {"two letters", {ch('x'), ch('y')}, "xy"},
        {"Backspace", {kBackspace}, ""},
        {"Backspace then letters", {kBackspace, ch('a'), ch('b')}, "ab"},
        {"End keeps the text", {kw::kEnd, ch('X')}, "MASTER.SELX"},
        {"Left edits in place", {kw::kLeft, ch('X')}, "MASTER.SEXL"},
        {"Left then Backspace", {kw::kLeft, kBackspace}, "MASTER.SL"},
        {"Delete at the end does nothing", {kDelete, ch('Z')}, "MASTER.SELZ"},
        {"Home then Delete", {kw::kHome, kDelete}, "ASTER.SEL"},
        {"an ignored key keeps the focus state", {kF2, ch('q')}, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditField f = field("MASTER.SEL");
        // Enter is appended to every script so that each run ends with kEditEnter and the text can
        // be compared afterwards.
        EXPECT_EQ(run(f, c.keys + std::vector{kw::kEnter}), kEditEnter);
        EXPECT_EQ(f.text, c.text);
    }
}

TEST_F(EditLineTest, InsertSwitchesTheSharedModeAndReturnsSeven) {
    EditField f = field("NAME");
    ASSERT_FALSE(screen.desk().overwriteMode());
    // Insert ends the box with kEditInsert and flips the mode kept on the desk, not on the field,
    // so the field edited before it keeps the inserted X.
    EXPECT_EQ(run(f, {kw::kHome, ch('X'), kInsert}), kEditInsert);
    EXPECT_EQ(f.text, "XNAME");
    EXPECT_TRUE(screen.desk().overwriteMode());

    // Another box sees the same mode: it overwrites, and insertion only
    // happens past the end.
    EditField other = field("ABCD");
    // Trace in overwrite mode on "ABCD": Home, then x and y replace A and B ("xyCD"); End puts the
    // cursor past the last character, where z is appended, giving "xyCDz".
    EXPECT_EQ(run(other, {kw::kHome, ch('x'), ch('y'), kw::kEnd, ch('z'), kw::kEnter}), kEditEnter);
    EXPECT_EQ(other.text, "xyCDz");

    EXPECT_EQ(run(other, {kInsert}), kEditInsert);
    EXPECT_FALSE(screen.desk().overwriteMode());
    // After the second Insert the desk is back in insert mode, so '-' at Home is inserted in front
    // rather than replacing x.
    EXPECT_EQ(run(other, {kw::kHome, ch('-'), kw::kEnter}), kEditEnter);
    EXPECT_EQ(other.text, "-xyCDz");
}

TEST_F(EditLineTest, TextHoldsAtMostMaximumLengthMinusOne) {
    // A maxLength of 6 keeps at most 5 characters, so of the eight typed letters G and H are
    // dropped.
    EditField f = field("", 20, 6);
    EXPECT_EQ(run(f, typed("ABCDEFGH") + std::vector{kw::kEnter}), kEditEnter);
    EXPECT_EQ(f.text, "ABCDE");
    // Full: an insertion in the middle is refused, an overwrite is not.
    EXPECT_EQ(run(f, {kw::kHome, ch('z'), kw::kEnter}), kEditEnter);
    EXPECT_EQ(f.text, "ABCDE");
    // In overwrite mode the z at Home replaces A. The y at the end would make a sixth character
    // and is refused, leaving "zBCDE".
    screen.desk().setOverwriteMode(true);
    EXPECT_EQ(run(f, {kw::kHome, ch('z'), kw::kEnd, ch('y'), kw::kEnter}), kEditEnter);
    EXPECT_EQ(f.text, "zBCDE");
    screen.desk().setOverwriteMode(false);

    EditField cut = field("TOOLONGNAME", 20, 6);
    EXPECT_EQ(cut.text, "TOOLO");
}

TEST_F(EditLineTest, ScrollsToKeepTheCursorVisible) {
    // The field spans screen columns 5 to 10, and the cursor column is 5 plus the text position
    // minus the scroll offset. After ten letters the position is 10 and the offset 5, showing
    // "FGHIJ " with the cursor at column 10. After Home the offset is 0 and the cursor at 5. Six
    // Rights reach position 6, which forces offset 1: "BCDEFG" with the cursor at 5 + 6 - 1 = 10.
    EditField f = field("", 6);
    struct Step {
        std::vector<platform::KeyWord> keys;
        const char* shown;
        int cursorColumn;
    };
    const Step steps[] = {
        {typed("ABCDEFGHIJ"), "FGHIJ ", 10},
        {{kw::kHome}, "ABCDEF", 5},
        {{kw::kRight, kw::kRight, kw::kRight, kw::kRight, kw::kRight, kw::kRight}, "BCDEFG", 10},
        {{kw::kEnd}, "FGHIJ ", 10},
        {{kBackspace, kBackspace, kBackspace}, "CDEFG ", 10},
        {{kw::kLeft, kw::kLeft, kw::kLeft, kw::kLeft, kw::kLeft, kw::kLeft}, "BCDEFG", 5},
        {{kw::kLeft, kw::kLeft}, "ABCDEF", 5},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        std::string shown;
        int column = -1;
        // Tab ends each run with kEditTab. beforeRead overwrites the capture on every read, so the
        // values kept are those seen just before Tab is read, after all of the step's keys.
        ScriptedKeyboard keyboard(step.keys + std::vector{kw::kTab});
        keyboard.beforeRead = [&](std::size_t) {
            shown = textBlock(device, Rect{5, 3, 10, 3});
            column = device.cursorColumn;
        };
        KeyReader reader(keyboard, device);
        EXPECT_EQ(editLine(screen, reader, f), kEditTab);
        EXPECT_EQ(shown, std::string(step.shown) + "\n");
        EXPECT_EQ(column, step.cursorColumn);
        EXPECT_EQ(device.cursorRow, 3);
    }
    EXPECT_EQ(f.text, "ABCDEFG");
    // The field's attribute covers exactly the six columns 5 to 10; columns 4 and 11 on either
    // side keep the plain attribute.
    EXPECT_EQ(attrBlock(device, Rect{4, 3, 11, 3}, {{0x07, '.'}, {0x1F, 'e'}}), ".eeeeee.\n");
}

TEST_F(EditLineTest, KeysThatEndTheBoxReturnTheirCodes) {
    struct Case {
        const char* name;
        platform::KeyWord key;
        int code;
    };
    const Case cases[] = {
        {"Enter", kw::kEnter, 13}, {"Esc", kw::kEsc, 23},  {"Tab", kw::kTab, 9},
        {"Up", kw::kUp, 1},        {"Down", kw::kDown, 2}, {"F1", kw::kF1, 11},
        {"F5", kw::kF5, 15},       {"F6", kw::kF6, 16},    {"Insert", kInsert, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditField f = field("KEEP.ME");
        // Page Up, Page Down, F2, F3 and F10 are ignored on the way.
        EXPECT_EQ(run(f, {kw::kPageUp, kw::kPageDown, kF2, kw::kF3, kw::kF10, c.key}), c.code);
        EXPECT_EQ(f.text, "KEEP.ME");
    }
    screen.desk().setOverwriteMode(false);
    EditField f = field("KEEP.ME");
    // With an empty script the reader reaches end of input at once. editLine treats that as Esc
    // and leaves the cursor hidden.
    ScriptedKeyboard keyboard({});
    KeyReader reader(keyboard, device);
    EXPECT_EQ(editLine(screen, reader, f), kEditEsc);
    EXPECT_TRUE(reader.atEndOfInput());
    EXPECT_EQ(device.cursorShape, platform::kCursorHidden);
}

} // namespace
} // namespace vantrel::screen::test
