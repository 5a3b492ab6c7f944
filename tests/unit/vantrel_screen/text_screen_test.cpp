/*
 * Tests TextScreen, which draws text, frames, runs and boxes onto a FakeScreen and also keeps
 * shadow cells: a copy of what was drawn, one column and one row larger than the screen, from
 * which restore copies rectangles back. Drawing reaches the shadow cells only while shadow output
 * is on, which is its default; ShadowOutputOff turns it off for a scope, so a box drawn then can
 * later be removed by restore. Results are read back as text and attribute pictures.
 */
#include "fakes.h"
#include "screen/text_screen.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

class TextScreenTest : public testing::Test {
  protected:
    // The first size is the current one; the list holds the sizes the device offers.
    FakeScreen device{{20, 6}, {{20, 6}}};
    TextScreen screen{device};
};

TEST_F(TextScreenTest, ModelFollowsTheDeviceSize) {
    EXPECT_EQ(screen.columns(), 20);
    EXPECT_EQ(screen.rows(), 6);
    EXPECT_EQ(screen.statusRow(), 5);
    // The work area leaves out two rows at the top and the status row: rows 2 to 4 of 6.
    EXPECT_EQ(screen.workArea(), (Rect{0, 2, 19, 4}));
    EXPECT_EQ(screen.colour(), 0x07);
    EXPECT_TRUE(screen.shadowOutput());
}

TEST_F(TextScreenTest, TextIsCutOrPaddedToItsWidth) {
    screen.clear(0x07);
    screen.fill(Rect{0, 0, 19, 2}, '.', 0x07);
    // A width cuts longer text and pads shorter text with spaces in the text's attribute; without
    // a width, the text is written as it is.
    screen.text(2, 0, "abcdef", 0x1E, 3);
    screen.text(2, 1, "ab", 0x1E, 5);
    screen.text(2, 2, "free", 0x1E);
    // Starting at −2 drops the first two characters, so only "t" lands, at column 0.
    screen.text(-2, 2, "cut", 0x1E);
    // From column 17 only "edg" fits on the 20-column device; the last "e" reaches only the shadow
    // cells.
    screen.text(17, 2, "edge", 0x1E);
    EXPECT_EQ(textBlock(device, Rect{0, 0, 19, 2}), block(R"(
..abc...............
..ab   .............
t.free...........edg
)"));
    EXPECT_EQ(attrBlock(device, Rect{0, 0, 19, 2}, {{0x07, '.'}, {0x1E, 'y'}}), block(R"(
..yyy...............
..yyyyy.............
y.yyyy...........yyy
)"));
    // The shadow cells keep one more column than the screen.
    EXPECT_EQ(screen.shadowAt(20, 2), (platform::Cell{'e', 0x1E}));
    // Column 21 was never written and keeps a default cell.
    EXPECT_EQ(screen.shadowAt(21, 2), platform::Cell{});
}

TEST(TextScreenWide, PaddingStopsAt255Columns) {
    FakeScreen device{{300, 2}, {{300, 2}}};
    TextScreen screen(device);
    screen.fill(Rect{0, 0, 299, 0}, '.', 0x07);
    // Padding to 400 columns from column 1 stops after column 255, so column 256 keeps its fill.
    screen.text(1, 0, "x", 0x70, 400);
    EXPECT_EQ(device.cellAt(255, 0), (platform::Cell{' ', 0x70}));
    EXPECT_EQ(device.cellAt(256, 0), (platform::Cell{'.', 0x07}));
}

TEST_F(TextScreenTest, FramesLinesAndRuns) {
    screen.clear(0x07);
    screen.frame(Rect{0, 0, 5, 2}, kSingleFrame, 0x17);
    screen.frame(Rect{6, 0, 11, 2}, kDoubleFrame, 0x17);
    // A line of length 4 is the two tees with two horizontal cells between them.
    screen.line(12, 1, 4, kSingleFrame.leftTee, kSingleFrame.horizontal, kSingleFrame.rightTee,
                0x17);
    screen.run(12, 2, 0xDB, 3, 0x17);
    screen.putChar(16, 2, 'z', 0x17);
    EXPECT_EQ(textBlock(device, Rect{0, 0, 16, 2}), block(R"(
┌────┐╔════╗     
│    │║    ║├──┤ 
└────┘╚════╝███ z
)"));
}

TEST_F(TextScreenTest, StatusLineAndCursor) {
    screen.statusLine("Ready");
    // The status line goes on the last row with a leading space and is padded to the full width.
    EXPECT_EQ(textBlock(device, Rect{0, 5, 19, 5}), " Ready              \n");
    // The two end columns keep attribute 0x07, so only columns 1 to 18 take 0x70.
    EXPECT_EQ(attrBlock(device, Rect{0, 5, 19, 5}, {{0x07, '.'}, {0x70, 'S'}}),
              ".SSSSSSSSSSSSSSSSSS.\n");
    screen.statusLine("");
    EXPECT_EQ(textBlock(device, Rect{0, 5, 19, 5}), std::string(20, ' ') + "\n");
    screen.showCursor(false);
    EXPECT_EQ(device.cursorShape, platform::kCursorHidden);
    screen.showCursor(true);
    EXPECT_EQ(device.cursorShape, 0x0607);
}

TEST_F(TextScreenTest, BoxWithTitleAndShadow) {
    screen.clear(0x17);
    screen.fill(Rect{0, 0, 19, 5}, '.', 0x17);
    {
        // Shadow output is off only inside this block.
        const ShadowOutputOff overlay(screen);
        screen.box(Rect{1, 1, 10, 3}, BoxStyle{&kDoubleFrame, 0x4F, 0x4E, " Hi ", true});
    }
    // The title is centred in the top edge, and the shadow, one column right and one row below,
    // shows blanks.
    EXPECT_EQ(textBlock(device, Rect{0, 0, 12, 5}), block(R"(
.............
.╔══ Hi ══╗..
.║        ║ .
.╚════════╝ .
..          .
.............
)"));
    EXPECT_EQ(
        attrBlock(device, Rect{0, 0, 12, 5}, {{0x17, '.'}, {0x4F, 'f'}, {0x4E, 't'}, {0x00, 's'}}),
        block(R"(
.............
.ffffffffff..
.fttttttttfs.
.ffffffffffs.
..ssssssssss.
.............
)"));
    // The box was drawn over the shadow cells, which still hold the dots.
    screen.restore(withShadow(Rect{1, 1, 10, 3}));
    // Restoring the box's rectangle widened by withShadow brings back every dot and attribute,
    // shadow cells included.
    EXPECT_EQ(textBlock(device, Rect{0, 0, 12, 5}), block(R"(
.............
.............
.............
.............
.............
.............
)"));
    EXPECT_EQ(attrBlock(device, Rect{0, 0, 19, 5}, {{0x17, '.'}}), block(R"(
....................
....................
....................
....................
....................
....................
)"));
}

TEST_F(TextScreenTest, ShadowOfABoxAtTheScreenEdgeStaysInTheShadowCells) {
    screen.fill(Rect{0, 0, 19, 5}, '.', 0x17);
    // The box fills columns 15 to 19 and rows 3 to 5, the device's last ones.
    screen.box(Rect{15, 3, 19, 5}, BoxStyle{&kSingleFrame, 0x70, 0x70, {}, true});
    // With shadow output on the box went into the shadow cells too,
    // including its shadow one column and row beyond the screen.
    EXPECT_EQ(screen.shadowAt(20, 5), (platform::Cell{' ', kShadowAttr}));
    EXPECT_EQ(screen.shadowAt(16, 6), (platform::Cell{' ', kShadowAttr}));
    EXPECT_EQ(screen.shadowAt(15, 3), (platform::Cell{0xDA, 0x70}));
    // Cells beyond the shadow's reach keep default values.
    EXPECT_EQ(screen.shadowAt(22, 8), platform::Cell{});
}

TEST_F(TextScreenTest, ClearFillsDeviceAndShadow) {
    screen.text(0, 0, "abc", 0x70);
    screen.clear(0x17);
    EXPECT_EQ(device.cellAt(1, 0), (platform::Cell{' ', 0x17}));
    // clear writes the shadow cells as well, so a later restore cannot bring back older text.
    EXPECT_EQ(screen.shadowAt(1, 0), (platform::Cell{' ', 0x17}));
    screen.text(0, 0, "abc", 0x70);
    // The text was written with shadow output on and so went into the shadow cells; restoring
    // therefore gives back the same "b".
    screen.restore(Rect{0, 0, 2, 0});
    EXPECT_EQ(device.cellAt(1, 0), (platform::Cell{'b', 0x70}));
}

} // namespace
} // namespace vantrel::screen::test
