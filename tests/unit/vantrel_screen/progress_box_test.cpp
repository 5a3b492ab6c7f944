/*
 * Checks the progress and wait boxes drawn through a TextScreen onto a FakeScreen: each test fills
 * the 80 x 25 screen with dots, opens a box, and compares rectangles of characters and of
 * attributes against pictures, with attributes turned into letters by kLegend. A progress box is
 * opened with lines, updated with a percentage and closed, and closing waits on the FakeClock
 * before the screen is put back. A wait box is shown and removed, or removed by its destructor.
 */
#include "fakes.h"
#include "screen/progress_box.h"
#include "screen/wait_box.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

// Maps attribute bytes to letters so attrBlock gives a readable picture; in the box pictures,
// cells under a shadow come out as 's'.
const std::map<std::uint8_t, char> kLegend{
    {0x17, '.'}, {0x30, 'f'}, {0x3F, 't'}, {0x37, 'e'}, {0x00, 's'}};

class BoxTest : public testing::Test {
  protected:
    // Every cell starts as a dot in attribute 0x17, so pictures and before/after comparisons show
    // exactly which cells a box touched.
    BoxTest() { screen.fill(Rect{0, 0, 79, 24}, '.', 0x17); }

    std::string wholeText() { return textBlock(device, Rect{0, 0, 79, 24}); }
    std::string wholeAttrs() { return attrBlock(device, Rect{0, 0, 79, 24}, kLegend); }

    FakeScreen device;
    TextScreen screen{device};
    FakeClock clock;
    const std::vector<std::string> lines{"Reading the event log"};
};

TEST_F(BoxTest, ProgressBoxLayoutAtHalfWay) {
    ProgressBox box(screen, clock);
    box.open(lines);
    // Inner width 28 (the labels plus 20): a bar of 20 cells; box 32 x 7.
    EXPECT_EQ(box.rect(), (Rect{24, 9, 55, 15}));
    EXPECT_EQ(box.barWidth(), 20);
    box.update(50);
    // The picture starts one cell left of and above the box, so the untouched border and the
    // shadow (one column right, one row below) are both checked.
    EXPECT_EQ(textBlock(device, Rect{23, 8, 57, 17}), block(R"(
...................................
.┌──────────────────────────────┐..
.│                              │ .
.│    Reading the event log     │ .
.│                              │ .
.│ 0% ████████████████████ 100% │ .
.│                              │ .
.└──────────────────────────────┘ .
..                                .
...................................
)"));
    EXPECT_EQ(attrBlock(device, Rect{23, 8, 57, 17}, kLegend), block(R"(
...................................
.ffffffffffffffffffffffffffffffff..
.fttttttttttttttttttttttttttttttfs.
.fttttttttttttttttttttttttttttttfs.
.fttttttttttttttttttttttttttttttfs.
.ftttttttttttttteeeeeeeeeettttttfs.
.fttttttttttttttttttttttttttttttfs.
.ffffffffffffffffffffffffffffffffs.
..ssssssssssssssssssssssssssssssss.
...................................
)"));
}

TEST_F(BoxTest, ProgressBarFillsItsShare) {
    struct Case {
        int percent;
        std::string bar;
    };
    const Case cases[] = {
        {0, "eeeeeeeeeeeeeeeeeeee"},  {50, "tttttttttteeeeeeeeee"},  {100, "tttttttttttttttttttt"},
        {33, "tttttteeeeeeeeeeeeee"}, {150, "tttttttttttttttttttt"}, {-5, "eeeeeeeeeeeeeeeeeeee"},
    };
    ProgressBox box(screen, clock);
    box.open(lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        box.update(c.percent);
        // Row 13, columns 29 to 48, is the bar: the frame is at 24, then a margin cell, then "0% "
        // in 26 to 28. Only attributes mark the filled share: 33 gives 20 × 33 / 100 = 6.6, cut to
        // 6 cells, and 150 and −5 are held to full and empty.
        EXPECT_EQ(attrBlock(device, Rect{29, 13, 48, 13}, kLegend), c.bar + "\n");
        // The characters stay full blocks whatever the percentage.
        EXPECT_EQ(textBlock(device, Rect{29, 13, 48, 13}), "████████████████████\n");
    }
}

TEST_F(BoxTest, ProgressBoxWidensForLongLinesAndWaitsOnClose) {
    const std::string before = wholeText();
    const std::string beforeAttrs = wholeAttrs();
    const std::vector<std::string> longLines{"Saving the event log to", "C:\\LOGS\\EVENTS.TXT"};
    ProgressBox box(screen, clock);
    box.open(longLines);
    // A 23-character line does not widen the box: the inner width stays at its 28-cell minimum, 8
    // of which go to "0% " and " 100%".
    EXPECT_EQ(box.barWidth(), 28 - 8);
    const std::vector<std::string> wide{std::string(40, 'w')};
    // Opening again lays the box out for the new lines: 40 characters give an inner width of 40, a
    // bar of 32, and a 44-wide box at (80 − 44) / 2 = 18.
    box.open(wide);
    EXPECT_EQ(box.barWidth(), 40 - 8);
    EXPECT_EQ(box.rect(), (Rect{18, 9, 61, 15}));
    box.update(100);
    // Reaching 100 does not wait; only close delays, by 500 on the fake clock, and then the screen
    // is put back as it was.
    EXPECT_EQ(clock.delayed, 0u);
    box.close();
    EXPECT_EQ(clock.delayed, 500u);
    EXPECT_FALSE(box.isOpen());
    EXPECT_EQ(wholeText(), before);
    EXPECT_EQ(wholeAttrs(), beforeAttrs);
}

TEST_F(BoxTest, WaitBoxShowsAndRestores) {
    const std::string before = wholeText();
    const std::string beforeAttrs = wholeAttrs();
    {
        WaitBox wait(screen);
        wait.show();
        // The 20 x 3 box holds "Please wait..." with two spaces on each side, centred at column 30
        // and row 11.
        EXPECT_EQ(textBlock(device, Rect{29, 10, 51, 15}), block(R"(
.......................
.┌──────────────────┐..
.│  Please wait...  │ .
.└──────────────────┘ .
..                    .
.......................
)"));
        EXPECT_EQ(attrBlock(device, Rect{29, 10, 51, 15}, kLegend), block(R"(
.......................
.tttttttttttttttttttt..
.tffffffffffffffffffts.
.tttttttttttttttttttts.
..ssssssssssssssssssss.
.......................
)"));
        // Removing restores the cells; showing the box again right after lets the end of the scope
        // test the destructor.
        wait.remove();
        EXPECT_EQ(wholeText(), before);
        wait.show();
    }
    // Destroying a shown wait box removes it too.
    EXPECT_EQ(wholeText(), before);
    EXPECT_EQ(wholeAttrs(), beforeAttrs);
}

} // namespace
} // namespace vantrel::screen::test
