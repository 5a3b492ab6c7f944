/*
 * Checks messageBox and messageBoxRect. From the lines, title and buttons they size a box and
 * centre it on the 80 by 25 screen. The box is drawn with an optional frame and shadow, keys
 * choose OK or Cancel, and afterwards the area under it must match the earlier picture. The
 * fixture paints the screen with '.' and builds confirmShape, a framed OK/Cancel box with a
 * shadow. Tests capture the box through beforeRead while it waits for a key.
 */
#include "fakes.h"
#include "screen/message_box.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

// In the tests 'f' marks the frame, 't' the text area, 's' the shadow, 'S' the selected button and
// 'b' the other button.
const std::map<std::uint8_t, char> kLegend{{0x17, '.'}, {0x30, 'f'}, {0x3F, 't'},
                                           {0x00, 's'}, {0x5F, 'S'}, {0x6F, 'b'}};

class MessageBoxTest : public testing::Test {
  protected:
    MessageBoxTest() { screen.fill(Rect{0, 0, 79, 24}, '.', 0x17); }

    // Reads `lines` when called, so a test can change the lines first.
    MessageBoxShape confirmShape() {
        MessageBoxShape shape;
        shape.title = " Confirm ";
        shape.lines = lines;
        shape.align = Align::kCentre;
        shape.frame = &kDoubleFrame;
        shape.frameAttr = 0x30;
        shape.textAttr = 0x3F;
        shape.shadow = true;
        shape.buttons = Buttons::kOkCancel;
        return shape;
    }

    FakeScreen device;
    TextScreen screen{device};
    std::vector<std::string> lines{"Clear the event log?"};
    // Columns 27 to 53 and rows 8 to 16: the box and a margin around it.
    const Rect view{27, 8, 53, 16};
};

// Centring a 24 by 6 box gives left (80 - 24) / 2 = 28, right 51, top (25 - 6) / 2 = 9 and bottom
// 14; the shadow falls one column right and one row below.
TEST_F(MessageBoxTest, OkAndCancelBoxIsSizedAndCentred) {
    // Text width 20 (the line, and " OK " + " Cancel " + 8): box 24 x 6.
    EXPECT_EQ(messageBoxRect(screen, confirmShape()), (Rect{28, 9, 51, 14}));
    std::string text;
    std::string attrs;
    ScriptedKeyboard keyboard({kw::kEnter});
    // One key means one call, so the capture shows the box while it waits for Enter.
    keyboard.beforeRead = [&](std::size_t) {
        text = textBlock(device, view);
        attrs = attrBlock(device, view, kLegend);
    };
    KeyReader keys(keyboard, device);
    EXPECT_EQ(messageBox(screen, keys, confirmShape()), kButtonOk);
    EXPECT_EQ(text, block(R"(
...........................
.╔══════ Confirm ═══════╗..
.║                      ║ .
.║ Clear the event log? ║ .
.║                      ║ .
.║  ► OK ◄    Cancel    ║ .
.╚══════════════════════╝ .
..                        .
...........................
)"));
    EXPECT_EQ(attrs, block(R"(
...........................
.ffffffffffffffffffffffff..
.fttttttttttttttttttttttfs.
.fttttttttttttttttttttttfs.
.fttttttttttttttttttttttfs.
.fttSSSSSSttbbbbbbbbbbttfs.
.ffffffffffffffffffffffffs.
..ssssssssssssssssssssssss.
...........................
)"));
}

TEST_F(MessageBoxTest, TabSelectsCancel) {
    std::string buttons;
    ScriptedKeyboard keyboard({kw::kTab, kw::kEnter});
    // Index 1 is after Tab and before Enter, when the arrows and 'S' have moved to Cancel.
    keyboard.beforeRead = [&](std::size_t index) {
        if (index == 1) {
            buttons = textBlock(device, Rect{29, 13, 50, 13}) +
                      attrBlock(device, Rect{29, 13, 50, 13}, kLegend);
        }
    };
    KeyReader keys(keyboard, device);
    EXPECT_EQ(messageBox(screen, keys, confirmShape()), kButtonCancel);
    EXPECT_EQ(buttons, block(R"(
    OK    ► Cancel ◄  
ttbbbbbbttSSSSSSSSSStt
)"));
}

TEST_F(MessageBoxTest, KeysChooseAButtonAndTheAreaIsRestored) {
    struct Case {
        const char* name;
        std::vector<platform::KeyWord> keys;
        int result;
    };
    // Enter and Space take the selected button, and Esc and F3 end with Cancel. Tab cycles through
    // both buttons and wraps, while Left and Right move between them. End of input counts as
    // Cancel, even after Left.
    const Case cases[] = {
        {"Enter", {kw::kEnter}, kButtonOk},
        {"Tab Enter", {kw::kTab, kw::kEnter}, kButtonCancel},
        {"Esc", {kw::kEsc}, kButtonCancel},
        {"Right Enter", {kw::kRight, kw::kEnter}, kButtonCancel},
        {"Right Left Space", {kw::kRight, kw::kLeft, kw::kSpace}, kButtonOk},
        {"Page Up F3", {kw::kPageUp, kw::kF3}, kButtonCancel},
        {"Tab Tab Enter", {kw::kTab, kw::kTab, kw::kEnter}, kButtonOk},
        {"ignored keys", {kw::kLetterX, kw::kDown, kw::kF1, kw::kEnter}, kButtonOk},
        {"Right Esc", {kw::kRight, kw::kEsc}, kButtonCancel},
        {"end of input", {}, kButtonCancel},
        {"end of input after Left", {kw::kLeft}, kButtonCancel},
    };
    // One snapshot before any box; each case must leave the whole screen's text and attributes
    // unchanged.
    const std::string before = textBlock(device, Rect{0, 0, 79, 24});
    const std::string beforeAttrs = attrBlock(device, Rect{0, 0, 79, 24}, kLegend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeyboard keyboard(c.keys);
        KeyReader keys(keyboard, device);
        EXPECT_EQ(messageBox(screen, keys, confirmShape()), c.result);
        EXPECT_LE(keyboard.readsPastEnd(), 1u);
        EXPECT_EQ(textBlock(device, Rect{0, 0, 79, 24}), before);
        EXPECT_EQ(attrBlock(device, Rect{0, 0, 79, 24}, kLegend), beforeAttrs);
    }
}

// With a single button Tab, Left and Right change nothing, and Esc still returns Cancel from an
// OK-only box.
TEST_F(MessageBoxTest, SingleButtonBoxesIgnoreSwitchingKeys) {
    struct Case {
        Buttons buttons;
        std::vector<platform::KeyWord> keys;
        int result;
    };
    const Case cases[] = {
        {Buttons::kOk, {kw::kTab, kw::kRight, kw::kEnter}, kButtonOk},
        {Buttons::kOk, {kw::kEsc}, kButtonCancel},
        {Buttons::kCancel, {kw::kLeft, kw::kEnter}, kButtonCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        MessageBoxShape shape = confirmShape();
        shape.buttons = c.buttons;
        ScriptedKeyboard keyboard(c.keys);
        KeyReader keys(keyboard, device);
        EXPECT_EQ(messageBox(screen, keys, shape), c.result);
    }
}

TEST_F(MessageBoxTest, AlignmentAndOneCentredButton) {
    // The OK button's text comes from the desk's texts, so every box drawn afterwards shows " Fine
    // ".
    screen.desk().texts().okButton = " Fine ";
    lines = {"left", "a longer line"};
    struct Case {
        Align align;
        std::string body;
    };
    // Text width 13: box 17 x 7 at (31, 9); lines from row 11.
    const Case cases[] = {
        {Align::kLeft, block(R"(
│left           │
│a longer line  │
)")},
        {Align::kCentre, block(R"(
│     left      │
│ a longer line │
)")},
        {Align::kRight, block(R"(
│           left│
│  a longer line│
)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        MessageBoxShape shape;
        shape.lines = lines;
        shape.align = c.align;
        shape.frame = &kSingleFrame;
        std::string body;
        std::string buttonRow;
        ScriptedKeyboard keyboard({kw::kEnter});
        // Rows 11 and 12 hold the two lines; row 14 is the button row inside the 7-row box.
        keyboard.beforeRead = [&](std::size_t) {
            body = textBlock(device, Rect{31, 11, 47, 12});
            buttonRow = textBlock(device, Rect{31, 14, 47, 14});
        };
        KeyReader keys(keyboard, device);
        EXPECT_EQ(messageBoxRect(screen, shape), (Rect{31, 9, 47, 15}));
        EXPECT_EQ(messageBox(screen, keys, shape), kButtonOk);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(buttonRow, "│   ► Fine ◄    │\n");
    }
}

// A frame or a title pushes the lines down one row while the height stays 6. The box is 6 wide, or
// 8 with the title, so an unframed box has its line at 9 + 1 = 10.
TEST_F(MessageBoxTest, LinesStartOneRowLowerWithAFrameOrTitle) {
    lines = {"hi"};
    struct Case {
        const FrameSet* frame;
        const char* title;
        int lineRow;
    };
    // Text width 2 (4 with the title "ab  "): box 6 or 8 x 6 at row 9.
    const Case cases[] = {
        {nullptr, "", 10},
        {&kSingleFrame, "", 11},
        {nullptr, "ab  ", 11},
    };
    for (const Case& c : cases) {
        // Joins the expected row with whether a frame is set, since two cases share row 11.
        SCOPED_TRACE(c.lineRow * 10 + (c.frame != nullptr));
        MessageBoxShape shape;
        shape.lines = lines;
        shape.frame = c.frame;
        shape.title = c.title;
        shape.textAttr = 0x3F;
        const Rect box = messageBoxRect(screen, shape);
        EXPECT_EQ(box.top, 9);
        EXPECT_EQ(box.height(), 6);
        platform::Cell atLine;
        ScriptedKeyboard keyboard({kw::kEsc});
        keyboard.beforeRead = [&](std::size_t) {
            // Two cells left of the centre of the box's width: for width 6 at left (80 - 6) / 2 =
            // 37 that is column 39, where "hi" begins.
            const int column = box.left + (box.width() - 2) / 2;
            atLine = device.cellAt(column, c.lineRow);
        };
        KeyReader keys(keyboard, device);
        EXPECT_EQ(messageBox(screen, keys, shape), kButtonCancel);
        // 'h' in the text attribute at that row confirms where the first line starts.
        EXPECT_EQ(atLine, (platform::Cell{'h', 0x3F}));
    }
}

} // namespace
} // namespace vantrel::screen::test
