/*
 * Checks ListWidget drawing and key handling on a TextScreen backed by a FakeScreen. Each test
 * builds a list from a ListShape through ListWidget::create and fills it with setRows, setColumns
 * or a RowSource. It then feeds keys, either straight through normaliseKey or through a KeyReader
 * loop. Finally it compares firstShown, selected and offset, or the device's cells read back with
 * textBlock and attrBlock, against the expected values. registerInChain enters lists in the
 * screen's desk, which tracks focus and is read by the focus test.
 */
#include "fakes.h"
#include "screen/list_widget.h"
#include "screen/ui_status.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

// Maps each attribute to a letter for attrBlock: '.' normal, 'F' focused frame, 'b' scroll bar,
// 'S' selected row, 'T' focused title.
const std::map<std::uint8_t, char> kLegend{
    {0x17, '.'}, {0x15, 'F'}, {0x1F, 'b'}, {0x70, 'S'}, {0x1E, 'T'}};

// Every colour role gets its own attribute except title, which reuses normal, so attrBlock can
// tell the roles apart.
ListColours testColours() {
    ListColours colours;
    colours.normal = 0x17;
    colours.focusedFrame = 0x15;
    colours.scrollBar = 0x1F;
    colours.selected = 0x70;
    colours.title = 0x17;
    colours.focusedTitle = 0x1E;
    return colours;
}

// Rows "row 001", "row 002" and so on; the zero padding keeps every row 7 characters long and its
// number readable in textBlock output.
std::vector<std::string> numberedRows(int count) {
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "row %03d", i);
        rows.emplace_back(text);
    }
    return rows;
}

// A block of one column as a single line.
std::string flat(std::string text) {
    // std::erase drops every newline, so a one-column block of 10 rows becomes a 10-character
    // string.
    std::erase(text, '\n');
    return text;
}

class ListTest : public testing::Test {
  protected:
    // Builds a list with the test colours; EXPECT_EQ is used because gtest's ASSERT macros only
    // work in functions returning void, so a failed create is reported and a null list is
    // returned.
    std::unique_ptr<ListWidget> makeList(Rect frame, std::string header = {},
                                         bool selectable = true) {
        ListShape shape;
        shape.frame = frame;
        shape.selectable = selectable;
        shape.header = std::move(header);
        shape.colours = testColours();
        std::unique_ptr<ListWidget> list;
        EXPECT_EQ(ListWidget::create(screen, std::move(shape), list), UiStatus::kOk);
        return list;
    }

    // Skips KeyReader and its screen refresh, sending the normalised key straight to handleKey.
    void press(ListWidget& list, platform::KeyWord word) { list.handleKey(normaliseKey(word)); }

    // device is declared before screen, so it is constructed first and screen can be built over
    // it.
    FakeScreen device;
    TextScreen screen{device};
};

// Rect corners are inclusive: {0, 0, 19, 9} is 20 columns by 10 rows, leaving 18 by 8 inside the
// frame.
TEST_F(ListTest, ThreeRowsInTenLinesShowNoScrollBar) {
    ListShape shape;
    shape.frame = Rect{0, 0, 19, 9};
    shape.title = " Events ";
    shape.colours = testColours();
    std::unique_ptr<ListWidget> list;
    ASSERT_EQ(ListWidget::create(screen, std::move(shape), list), UiStatus::kOk);
    // Only "beta" is drawn from the second row: the text is cut at the line break.
    list->setRows({"alpha", "beta\r\nhidden", "gamma"});
    list->draw();
    EXPECT_EQ(textBlock(device, Rect{0, 0, 19, 9}), block(R"(
┌───── Events ─────┐
│alpha             │
│beta              │
│gamma             │
│                  │
│                  │
│                  │
│                  │
│                  │
└──────────────────┘
)"));
    // The selection starts on row 0 and fills the 18 inner columns with 'S'; without focus the
    // frame stays '.'.
    EXPECT_EQ(attrBlock(device, Rect{0, 0, 19, 9}, kLegend), block(R"(
....................
.SSSSSSSSSSSSSSSSSS.
....................
....................
....................
....................
....................
....................
....................
....................
)"));
}

// Eight inner lines fit 8 rows, so the right edge stays plain frame; a 9th row turns it into a
// track with the thumb in the top cell.
TEST_F(ListTest, VerticalScrollBarOnlyWhenRowsOutnumberLines) {
    struct Case {
        int rows;
        std::string rightFrame;
    };
    const Case cases[] = {
        {3, "┐││││││││┘"},
        {8, "┐││││││││┘"},
        {9, "┐█░░░░░░░┘"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        auto list = makeList(Rect{0, 0, 19, 9});
        list->setRows(numberedRows(c.rows));
        list->draw();
        // The rightmost column, from the top corner down to the bottom corner.
        EXPECT_EQ(flat(textBlock(device, Rect{19, 0, 19, 9})), c.rightFrame);
    }
}

// The smallest accepted frame is 7 by 3. A header needs two more rows, one for itself and one for
// its separator, so {0, 0, 19, 3} leaves 4 - 2 - 2 = 0 lines. On refusal create leaves the output
// pointer null.
TEST_F(ListTest, TooSmallRectanglesAreRefused) {
    const std::pair<Rect, std::string> cases[] = {
        {Rect{0, 0, 5, 9}, ""},      // 6 columns
        {Rect{0, 0, 19, 1}, ""},     // 2 rows
        {Rect{0, 0, 19, 3}, "head"}, // no line left under the header
    };
    for (const auto& [frame, header] : cases) {
        // Packs width and height into one number so each case is named in failures.
        SCOPED_TRACE(frame.width() * 100 + frame.height());
        ListShape shape;
        shape.frame = frame;
        shape.header = header;
        std::unique_ptr<ListWidget> list;
        EXPECT_EQ(ListWidget::create(screen, shape, list), UiStatus::kListTooSmall);
        EXPECT_EQ(list, nullptr);
    }
    ListShape smallest;
    smallest.frame = Rect{0, 0, 6, 2};
    std::unique_ptr<ListWidget> list;
    EXPECT_EQ(ListWidget::create(screen, smallest, list), UiStatus::kOk);
}

// Ctrl+Home and Ctrl+End key words, defined here because kw has none.
constexpr platform::KeyWord kCtrlHome = 0x77E0;
constexpr platform::KeyWord kCtrlEnd = 0x75E0;

// 100 rows under 20 lines cap firstShown at 100 - 20 = 80. Paging moves the view and the selection
// by 20; near the end the view stops at 80 and the selection goes on to 99. Up from 20 with view
// 20 pulls the view to 19; Down back to 20 stays inside 19..38, so the view holds.
TEST_F(ListTest, PageDownMovesByOnePage) {
    auto list = makeList(Rect{0, 0, 19, 21}); // 20 visible lines
    list->setRows(numberedRows(100));
    ASSERT_EQ(list->visibleRows(), 20);
    struct Step {
        platform::KeyWord key;
        int first;
        int selected;
    };
    const Step steps[] = {
        {kw::kPageDown, 20, 20},
        {kw::kPageDown, 40, 40},
        {kw::kPageUp, 20, 20},
        {kw::kUp, 19, 19},
        {kw::kDown, 19, 20},
        {kw::kPageDown, 39, 40},
        {kw::kPageDown, 59, 60},
        {kw::kPageDown, 79, 80},
        {kw::kPageDown, 80, 99},
        {kw::kPageDown, 80, 99},
        {kw::kDown, 80, 99},
        {kw::kPageUp, 60, 79},
        // Ctrl+Home and Ctrl+End: the first and the last row in one key.
        {kCtrlHome, 0, 0},
        {kCtrlEnd, 80, 99},
        {kw::kUp, 80, 98},
        {kCtrlHome, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        press(*list, steps[i].key);
        EXPECT_EQ(list->firstShown(), steps[i].first);
        EXPECT_EQ(list->selected(), steps[i].selected);
    }
}

TEST_F(ListTest, PageDownRedrawsRowsSelectionAndThumb) {
    auto list = makeList(Rect{0, 0, 19, 21});
    list->setRows(numberedRows(100));
    list->draw();
    press(*list, kw::kPageDown);
    EXPECT_EQ(textBlock(device, Rect{0, 1, 9, 2}), block(R"(
│row 021  
│row 022  
)"));
    EXPECT_EQ(attrBlock(device, Rect{1, 1, 3, 2}, kLegend), "SSS\n...\n");
    // Selection 20 of 0..99 on a track of 20 cells: thumb cell 20 * 19 / 99 = 3.
    EXPECT_EQ(flat(textBlock(device, Rect{19, 0, 19, 21})), "┐░░░█░░░░░░░░░░░░░░░░┘");
    // Every track cell, the thumb included, takes the scroll-bar attribute.
    EXPECT_EQ(flat(attrBlock(device, Rect{19, 1, 19, 20}, kLegend)), std::string(20, 'b'));
}

// Without selection, selected stays -1 and keys only scroll. Down moves 1 row and Page Down 20, so
// 1 becomes 21, 41, 61 and then clamps at 80. Up at 0 stays 0.
TEST_F(ListTest, WithoutSelectionUpAndDownScrollTheView) {
    auto list = makeList(Rect{0, 0, 19, 21}, {}, false);
    list->setRows(numberedRows(100));
    const std::pair<platform::KeyWord, int> steps[] = {
        {kw::kUp, 0},        {kw::kDown, 1},      {kw::kPageDown, 21}, {kw::kPageDown, 41},
        {kw::kPageDown, 61}, {kw::kPageDown, 80}, {kw::kDown, 80},     {kw::kPageUp, 60},
        {kCtrlEnd, 80},      {kCtrlHome, 0},
    };
    for (const auto& [key, first] : steps) {
        SCOPED_TRACE(first);
        press(*list, key);
        EXPECT_EQ(list->firstShown(), first);
        EXPECT_EQ(list->selected(), -1);
    }
    list->draw();
    // No row is drawn as selected.
    EXPECT_EQ(flat(attrBlock(device, Rect{1, 1, 1, 20}, kLegend)), std::string(20, '.'));
}

// Columns of widths 3, 4 and 5: separators at 3 and 8.
const std::string kHeader = "No \xB3Time\xB3Text ";
// Each literal is split after the separator escape, because "abcd" and "efgh" begin with hex
// digits that would otherwise extend the \x escape.
const std::vector<std::string> kTableRows{"001\xB3"
                                          "abcd\xB3hello",
                                          "002\xB3"
                                          "efgh\xB3world"};
// Boundaries follow from the widths plus one separator each: 3, then 3 + 1 + 4 = 8.
const int kWidths[] = {3, 4, 5};

// The frame is 8 rows; the frame lines and the header with its separator take 4, leaving 4 visible
// rows. Boundaries show as junctions in every horizontal line.
TEST_F(ListTest, ColumnHeaderWithSeparatorLine) {
    auto list = makeList(Rect{0, 0, 15, 7}, kHeader);
    list->setColumns(kWidths);
    list->setRows(kTableRows);
    EXPECT_EQ(list->boundaries(), (std::vector<int>{3, 8}));
    EXPECT_EQ(list->visibleRows(), 4);
    list->draw();
    EXPECT_EQ(textBlock(device, Rect{0, 0, 15, 7}), block(R"(
┌───┬────┬─────┐
│No │Time│Text │
├───┼────┼─────┤
│001│abcd│hello│
│002│efgh│world│
│              │
│              │
└───┴────┴─────┘
)"));
}

// longestRow is 3 + 1 + 4 + 1 + 5 = 14. Left and Right step 1, F5 and F6 jump to the next or
// previous column start, and Home and End go to 0 or 6. So F5 from 4 would reach 9 but clamps to
// 6.
TEST_F(ListTest, HorizontalScrollByColumnAndBoundary) {
    auto list = makeList(Rect{0, 0, 9, 5}, kHeader); // 8 columns inside
    list->setColumns(kWidths);
    list->setRows(kTableRows);
    EXPECT_EQ(list->longestRow(), 14);
    struct Step {
        platform::KeyWord key;
        int offset;
    };
    // Column starts are 0, 4 and 9; the view ends at offset 14 - 8 = 6.
    const Step steps[] = {
        {kw::kLeft, 0}, {kw::kRight, 1}, {kw::kF5, 4},    {kw::kF5, 6},  {kw::kF5, 6},
        {kw::kF6, 4},   {kw::kF6, 0},    {kw::kF6, 0},    {kw::kEnd, 6}, {kw::kLeft, 5},
        {kw::kHome, 0}, {kw::kRight, 1}, {kw::kRight, 2}, {kw::kF5, 4},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        press(*list, steps[i].key);
        EXPECT_EQ(list->offset(), steps[i].offset);
    }
    list->draw();
    // Offset 4: the boundary at 8 stands at column 1 + 8 - 4; the thumb at
    // cell 4 * 7 / 6 = 4 of the bottom track.
    EXPECT_EQ(textBlock(device, Rect{0, 0, 9, 5}), block(R"(
┌────┬───┐
│Time│Tex│
├────┼───┤
│abcd│hel│
│efgh│wor│
└░░░░█░░░┘
)"));
    // The selected row fills the 8 inner columns with 'S'; the bottom track, thumb included, is
    // 'b'.
    EXPECT_EQ(attrBlock(device, Rect{0, 0, 9, 5}, kLegend), block(R"(
..........
..........
..........
.SSSSSSSS.
..........
.bbbbbbbb.
)"));
}

// Without a header, End and Home leave the offset unchanged while F5 still jumps to a column
// start.
TEST_F(ListTest, HomeAndEndNeedAHeader) {
    auto list = makeList(Rect{0, 0, 9, 5});
    list->setColumns(kWidths);
    list->setRows(kTableRows);
    press(*list, kw::kEnd);
    EXPECT_EQ(list->offset(), 0);
    press(*list, kw::kF5);
    EXPECT_EQ(list->offset(), 4);
    press(*list, kw::kHome);
    EXPECT_EQ(list->offset(), 4);
}

// run passes each key to the owner's keyLoop, Tab and F10 included, and ends on Tab, F10 or an
// owner returning true. Esc does not end it. End of input ends run without an owner call, and the
// loop must stop at its first end-of-input read.
TEST_F(ListTest, KeyLoopEndsOnTabF10OwnerKeyOrEndOfInput) {
    struct Case {
        std::vector<platform::KeyWord> keys;
        Key ending;
        int selected;
        std::size_t ownerCalls;
    };
    const Case cases[] = {
        {{kw::kDown, kw::kTab}, charKey(kCharTab), 1, 2},
        {{kw::kDown, kw::kDown, kw::kF10}, keyOf(KeyCode::kF10), 2, 3},
        {{kw::kEsc, kw::kLetterX, kw::kF9}, keyOf(KeyCode::kF9), 0, 3},
        {{kw::kDown}, normaliseKey(platform::kEndOfInput), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        std::size_t ownerCalls = 0;
        ListShape shape;
        shape.frame = Rect{0, 0, 19, 9};
        // Counts calls and claims only F9, so F9 ends run through the owner.
        shape.keyLoop = [&](ListWidget&, const Key& key) {
            ++ownerCalls;
            return key.is(KeyCode::kF9);
        };
        std::unique_ptr<ListWidget> list;
        ASSERT_EQ(ListWidget::create(screen, shape, list), UiStatus::kOk);
        list->setRows(numberedRows(5));
        ScriptedKeyboard keyboard(c.keys);
        KeyReader keys(keyboard, device);
        EXPECT_EQ(list->run(keys), c.ending);
        EXPECT_EQ(list->selected(), c.selected);
        EXPECT_EQ(ownerCalls, c.ownerCalls);
        EXPECT_LE(keyboard.readsPastEnd(), 1u);
    }
}

TEST_F(ListTest, FocusMovesBetweenRegisteredLists) {
    auto first = makeList(Rect{0, 0, 9, 4});
    auto second = makeList(Rect{10, 0, 19, 4});
    first->registerInChain();
    second->registerInChain();
    EXPECT_EQ(screen.desk().lists().size(), 2u);
    first->draw();
    second->draw();
    first->giveFocus();
    // Columns 0 to 10 cover the first list's top line and the second list's left corner; only the
    // focused list's frame is 'F'.
    EXPECT_EQ(attrBlock(device, Rect{0, 0, 10, 0}, kLegend), "FFFFFFFFFF.\n");
    second->giveFocus();
    EXPECT_FALSE(first->focused());
    EXPECT_EQ(screen.desk().focus(), second.get());
    EXPECT_EQ(attrBlock(device, Rect{0, 0, 10, 0}, kLegend), "..........F\n");
    // Destroying the focused list clears the desk's focus and removes it from the chain.
    second.reset();
    EXPECT_EQ(screen.desk().focus(), nullptr);
    EXPECT_EQ(screen.desk().lists().size(), 1u);
}

// With a RowSource the list asks the source for rows when it draws. rowsChanged after the source
// shrinks from 2 rows to 1 pulls the selection from 1 back to 0.
TEST_F(ListTest, OwnerKeptRowsAreReadAtEachDraw) {
    struct Rows : RowSource {
        std::vector<std::string> rows{"one", "two"};
        int rowCount() const override { return static_cast<int>(rows.size()); }
        std::string_view row(int index) const override { return rows[index]; }
    } source;
    auto list = makeList(Rect{0, 0, 9, 4});
    list->setSource(&source);
    list->select(1);
    source.rows = {"three"};
    list->rowsChanged();
    EXPECT_EQ(list->selected(), 0);
    list->draw();
    // The 5-column cut shows "three" and then the empty second line.
    EXPECT_EQ(textBlock(device, Rect{1, 1, 5, 2}), "three\n     \n");
}

} // namespace
} // namespace vantrel::screen::test
