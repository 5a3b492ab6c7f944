/*
 * Drives the help viewer against a headless 80 by 25 screen, an in-memory file store and a
 * scripted keyboard. The fixture compiles kHelp into help-file bytes stored as vivurir.hlp and
 * paints a known background and status line. run() hands keys to showHelp, and before each key is
 * read a hook records the whole screen as trimmed text rows plus three attributes: the frame
 * corner, the first topic row and the second topic row. Tests compare those snapshots row by row,
 * check the window geometry, and check that closing puts back every covered cell.
 */
#include "common/cp437.h"
#include "common/headless_screen.h"
#include "devices.h"
#include "lang_compiler.h"
#include "memory_dos.h"
#include "resources/help_viewer.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// A title and three topics; the Menus text is longer than the 68 text columns, so its wrapping can
// be checked.
constexpr char kHelp[] = "title = Viewer Help\n"
                         "== Keys\n"
                         "Keys text.\n"
                         "== Menus\n"
                         "The menus are File, SEL, View and Help. This sentence is long enough "
                         "that it has to wrap inside the text area of the window.\n"
                         "== Sorting\n"
                         "Sorting text.\n";

// The row's cells from `left` to `right` as UTF-8.
std::string rowText(const platform::Screen& screen, int row, int left, int right) {
    std::string out;
    // Each cell holds a code page 437 byte, mapped to Unicode so snapshots can be compared with
    // box-drawing literals.
    for (int col = left; col <= right; ++col)
        common::appendUtf8(out, common::cp437ToUnicode(screen.cellAt(col, row).ch));
    return out;
}

std::string trimRight(std::string text) {
    // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased to an empty string.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class HelpViewerTest : public ::testing::Test {
  protected:
    // The 0x17 background and the main status line give the restore test something known to
    // compare; the compiled bytes go under the exact name run() passes to showHelp.
    HelpViewerTest() {
        screen_.setMode(80, 25);
        model_.resize();
        model_.clear(0x17);
        model_.statusLine("main status");
        const auto result = langc::compileHelp(kHelp, "help.src");
        EXPECT_TRUE(result.ok());
        dos_.files["vivurir.hlp"] = result.bytes;
    }
    // Returns showHelp's result. One snapshot is taken per key read, so shots_[i] is the screen as
    // key i meets it and the shot count equals the number of reads.
    bool run(std::vector<platform::KeyWord> keys) {
        keyboard_ = std::make_unique<ScriptKeyboard>(std::move(keys));
        keyboard_->beforeRead = [this](int index) {
            std::string shot;
            for (int row = 0; row < 25; ++row)
                shot += trimRight(rowText(screen_, row, 0, 79)) + "\n";
            shots_.push_back(shot);
            attrs_.push_back(
                {screen_.cellAt(4, 3).attr, screen_.cellAt(6, 5).attr, screen_.cellAt(6, 6).attr});
            (void)index;
        };
        screen::KeyReader keys_(*keyboard_, screen_);
        return showHelp(model_, keys_, dos_, "vivurir.hlp", " Topics ", "help status");
    }

    common::HeadlessScreen screen_;
    screen::TextScreen model_{screen_};
    MemoryDos dos_;
    std::unique_ptr<ScriptKeyboard> keyboard_;
    std::vector<std::string> shots_;
    std::vector<std::array<std::uint8_t, 3>> attrs_;
};

// Skips `row` newlines to find the start of that row; every snapshot ends each of its 25 rows with
// a newline, so rows 0 to 24 are all found.
std::string line(const std::string& shot, int row) {
    std::size_t start = 0;
    for (int i = 0; i < row; ++i)
        start = shot.find('\n', start) + 1;
    return shot.substr(start, shot.find('\n', start) - start);
}

// Rows `first` to `last` of a screen shot.
std::string rows(const std::string& shot, int first, int last) {
    std::string out;
    for (int row = first; row <= last; ++row)
        out += line(shot, row) + "\n";
    return out;
}

TEST_F(HelpViewerTest, WindowListsTheTopicsAndShowsTheSelectedText) {
    // Two keys give two snapshots: the opening state, then the state after Down.
    ASSERT_TRUE(run({kw::kDown, kw::kEsc}));
    ASSERT_EQ(shots_.size(), 2u);
    // Window {4,3,75,21} titled by the file; the topic list in its upper
    // third, the text of the selected topic below.
    const std::string window =
        "    ╔═════════════════════════════Viewer Help══════════════════════════════╗\n"
        "    ║┌────────────────────────────── Topics ──────────────────────────────┐║\n"
        "    ║│Keys                                                                │║\n"
        "    ║│Menus                                                               │║\n"
        "    ║│Sorting                                                             │║\n"
        "    ║│                                                                    │║\n"
        "    ║└────────────────────────────────────────────────────────────────────┘║\n"
        "    ║┌────────────────────────────────────────────────────────────────────┐║\n"
        "    ║│Keys text.                                                          │║\n"
        "    ║│                                                                    │║\n";
    EXPECT_EQ(rows(shots_[0], 3, 12), window);
    EXPECT_EQ(line(shots_[0], 21),
              "    ╚══════════════════════════════════════════════════════════════════════╝");
    // The bottom row shows the help status text passed to showHelp rather than the fixture's main
    // status.
    EXPECT_EQ(line(shots_[0], 24), " help status");
    EXPECT_EQ(attrs_[0][0], kHelpFrameAttr);
    EXPECT_EQ(attrs_[0][1], kHelpSelectedAttr) << "the selected topic";
    EXPECT_EQ(attrs_[0][2], kHelpTextAttr);

    // Down selects Menus and shows its text, wrapped at the last blank that
    // fits the 68 columns inside the text frame.
    EXPECT_EQ(attrs_[1][2], kHelpSelectedAttr);
    // The break falls after "enough", whose last letter is exactly the 68th character, so the next
    // word starts the second text row.
    EXPECT_EQ(rows(shots_[1], 11, 13),
              "    ║│The menus are File, SEL, View and Help. This sentence is long enough│║\n"
              "    ║│that it has to wrap inside the text area of the window.             │║\n"
              "    ║│                                                                    │║\n");
}

TEST_F(HelpViewerTest, ClosingRestoresTheScreenUnderTheWindow) {
    // Every cell before the viewer opens, compared one by one after it closes.
    std::vector<platform::Cell> before;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            before.push_back(screen_.cellAt(col, row));
    ASSERT_TRUE(run({kw::kTab, kw::kPageDown, kw::kTab, kw::kEsc}));
    EXPECT_EQ(shots_.size(), 4u) << "Tab to the text, Page Down there, Tab back, Esc";
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            ASSERT_EQ(screen_.cellAt(col, row), before[static_cast<std::size_t>(row * 80 + col)])
                << col << "," << row;
}

TEST_F(HelpViewerTest, UnreadableFileFailsAndMissingTopicClosesAtOnce) {
    dos_.files.erase("vivurir.hlp");
    // With no file, showHelp returns false without drawing, so no snapshot is taken.
    EXPECT_FALSE(run({kw::kEsc}));
    EXPECT_TRUE(shots_.empty());

    // The source lists topic key 2 but defines only one untagged topic; showHelp still returns
    // true, yet no key is read.
    dos_.files["vivurir.hlp"] = langc::compileHelp("title = T\nlisted = 2\n== A\n", "h").bytes;
    EXPECT_TRUE(run({kw::kEsc}));
    EXPECT_TRUE(shots_.empty()) << "topic 2 is missing: the viewer does not open";
}

// Worked numbers: 5% of 80 is 4, giving columns 4 to 75; 10% of 25 is 2.5, raised to 3, giving
// rows 3 to 21; 10% of 50 is 5, giving rows 5 to 44; 5% of 40 is 2, raised to 3, giving columns 3
// to 36.
TEST(HelpWindowRect, MarginsAreFiveAndTenPercentAndAtLeastThree) {
    EXPECT_EQ(helpWindowRect(80, 25), (screen::Rect{4, 3, 75, 21}));
    EXPECT_EQ(helpWindowRect(80, 50), (screen::Rect{4, 5, 75, 44}));
    EXPECT_EQ(helpWindowRect(40, 25), (screen::Rect{3, 3, 36, 21}));
}

} // namespace
} // namespace vantrel::test
