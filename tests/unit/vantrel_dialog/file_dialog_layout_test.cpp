/*
 * Draws the file dialog once, with only Esc scripted, and compares the captured screen with
 * expected character and attribute pictures. The attribute picture goes through kLegend, which
 * gives each attribute byte one letter, so a region drawn in the wrong attribute shows up as a
 * wrong letter in the grid. The help line text, cursor position and cursor shape are then checked
 * on the same picture.
 */
#include "dialog_fixture.h"

namespace vantrel::screen::test {
namespace {

// Each attribute byte in the picture maps to one letter. In the expected grid, 'F' covers the
// frame rows and columns, 's' the shadow, 'e' the edit box and the first row of each list, and 'S'
// the status line.
const std::map<std::uint8_t, char> kLegend{{0x17, '.'}, {0x30, 'c'}, {0x3F, 'F'}, {0x1F, 'e'},
                                           {0x00, 's'}, {0x70, 'S'}, {0x31, 'b'}};

TEST_F(DialogTest, DrawsItsLayout) {
    // Picture index 0 is taken before the first key is read, so it shows the dialog exactly as
    // first drawn.
    EXPECT_EQ(run({kw::kEsc}, {0}), UiStatus::kCancelled);
    const FakeScreen& shot = pictures.at(0);
    // The view runs from column 8 to 72 and from row 4 to row 24. That covers the box, its shadow
    // one column right and one row below, and the status line on row 24.
    const Rect view{8, 4, 72, 24};
    // Box (10,5)-(70,20) with its shadow; label (12,7), edit box (23,7) 45
    // wide; directory (12,8); file list (12,9)-(40,19), directory list
    // (41,9)-(68,19); the insert mark at (62,20); the help on the status line.
    EXPECT_EQ(textBlock(shot, view), block(R"(
.................................................................
..┌────────────────────────── Open ───────────────────────────┐..
..│                                                           │ .
..│ File Name: *.*                                            │ .
..│ C:\LOGS\                                                  │ .
..│ ┌────────── Files ──────────┐┌────── Directories ───────┐ │ .
..│ │APRIL.SEL                  ││..                        │ │ .
..│ │MAY.SEL                    ││ARCHIVE                   │ │ .
..│ │NOTES.TXT                  ││OLD                       │ │ .
..│ │                           ││A:                        │ │ .
..│ │                           ││C:                        │ │ .
..│ │                           ││                          │ │ .
..│ │                           ││                          │ │ .
..│ │                           ││                          │ │ .
..│ │                           ││                          │ │ .
..│ └───────────────────────────┘└──────────────────────────┘ │ .
..└─────────────────────────────────────────────────── |INS| ─┘ .
...                                                             .
.................................................................
.................................................................
oves between edit box, file list, and directory list.            
)"));
    // This picture lines up with the character picture above, so the shadow letters sit to the
    // right of and under the box edges.
    EXPECT_EQ(attrBlock(shot, view, kLegend), block(R"(
.................................................................
..FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF..
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccceeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcceeeeeeeeeeeeeeeeeeeeeeeeeeecceeeeeeeeeeeeeeeeeeeeeeeeeeccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccFs.
..FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFs.
...sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss.
.................................................................
.................................................................
SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS
)"));
    // The help starts at column 1, so the view above, which begins at column 8, cuts off the first
    // seven characters "<Tab>=M" and its last row starts at "oves".
    EXPECT_EQ(line(shot, 24, 1, 78),
              "<Tab>=Moves between edit box, file list, and directory list.");
    // The edit box starts at column 23 and holds "*.*", so the cursor waits at column 26, just
    // after the pattern.
    EXPECT_EQ(shot.cursorColumn, 26);
    EXPECT_EQ(shot.cursorRow, 7);
    EXPECT_EQ(shot.cursorShape, platform::kCursorNormal);
}

} // namespace
} // namespace vantrel::screen::test
