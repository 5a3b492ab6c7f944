/*
 * Tests showSplash and parseSplashFile with compiled splash bytes in a MemoryDos, a headless
 * screen that starts at 80 by 50, a step clock and a scripted keyboard. pictureSource builds an 80
 * by 25 picture whose characters and row attributes can be computed, so one captured frame can be
 * checked cell by cell. The keyboard's poll hook captures the screen the first time it runs, while
 * the splash waits. Tests then check the captured size and cells, the restored mode, the clock
 * time spent, the keys read, and that bad files leave the screen untouched.
 */
#include "common/headless_screen.h"
#include "devices.h"
#include "lang_compiler.h"
#include "memory_dos.h"
#include "resources/splash_file.h"
#include "resources/splash_screen.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// An 80 x 25 picture whose every cell differs from its neighbours: the
// character is 'A' + (column + row) % 26, the attribute 10h + row.
std::string pictureSource(std::string_view size = "80x25") {
    std::string source = "size = " + std::string(size) + "\nscreen = 4E\n";
    const std::string symbols = "abcdefghijklmnopqrstuvwxy";
    for (int row = 0; row < 25; ++row)
        source += "attr " + std::string(1, symbols[row]) + " = " + std::to_string(10 + row) + "\n";
    source += "== picture\n";
    for (int row = 0; row < 25; ++row) {
        // Neighbours on a row or a column differ by one step modulo 26, so any misplaced cell
        // shows up.
        for (int col = 0; col < 80; ++col)
            source.push_back(static_cast<char>('A' + (col + row) % 26));
        source += "\n";
    }
    source += "== attributes\n";
    // Each attributes row repeats that row's symbol across all 80 columns.
    for (int row = 0; row < 25; ++row)
        source += std::string(80, symbols[row]) + "\n";
    return source;
}

Bytes compileSplash(const std::string& source) {
    const auto result = langc::compileSplash(source, "splash.src");
    // A compile failure is reported with its file:line text, and the test goes on with empty
    // bytes.
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->text() : "");
    return result.bytes;
}

std::uint8_t attrOfRow(int row) {
    // "10" + row read as hex, as the source wrote it
    return static_cast<std::uint8_t>(std::stoi(std::to_string(10 + row), nullptr, 16));
}

class SplashTest : public ::testing::Test {
  protected:
    SplashTest() {
        // Starting in 80 by 50 lets the tests see the switch to 80 by 25 and the return
        // afterwards.
        screen_.setMode(80, 50);
        model_.resize();
        // Current directory \VIEWER on drive C, which is why install() stores the file at
        // C:\VIEWER\vivurir.sph.
        dos_.directory = "\\VIEWER";
    }
    void show(std::vector<platform::KeyWord> keys = {}, int pollsPerKey = 1000000) {
        keyboard_ = std::make_unique<ScriptKeyboard>(std::move(keys), pollsPerKey);
        keyboard_->onPoll = [this] {
            // Only the first poll captures, so seen_ must be reset before each further show() in
            // the same test.
            if (!seen_) {
                seen_ = true;
                shownSize_ = screen_.size();
                for (int row = 0; row < 25; ++row)
                    for (int col = 0; col < 80; ++col)
                        shown_.push_back(screen_.cellAt(col, row));
            }
        };
        showSplash({model_, *keyboard_, clock_, dos_}, "vivurir.sph");
    }
    void install(Bytes bytes) { dos_.files["C:\\VIEWER\\vivurir.sph"] = std::move(bytes); }

    common::HeadlessScreen screen_;
    screen::TextScreen model_{screen_};
    StepClock clock_;
    MemoryDos dos_;
    std::unique_ptr<ScriptKeyboard> keyboard_;
    bool seen_ = false;
    platform::ScreenSize shownSize_;
    std::vector<platform::Cell> shown_;
};

TEST_F(SplashTest, DrawsEveryCellButTheLastThenRestoresTheScreenSize) {
    install(compileSplash(pictureSource()));
    show();
    ASSERT_TRUE(seen_);
    EXPECT_EQ(dos_.opened.front(), "C:\\VIEWER\\vivurir.sph");
    EXPECT_EQ(shownSize_, (platform::ScreenSize{80, 25}));
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            const auto& cell = shown_[static_cast<std::size_t>(row * 80 + col)];
            // Cell (79, 24) is expected as a blank in the screen attribute 4E rather than the
            // picture's cell.
            if (row == 24 && col == 79) {
                EXPECT_EQ(cell, (platform::Cell{' ', 0x4E})) << "the last cell keeps the colour";
                continue;
            }
            ASSERT_EQ(cell, (platform::Cell{static_cast<std::uint8_t>('A' + (col + row) % 26),
                                            attrOfRow(row)}))
                << col << "," << row;
        }
    }
    EXPECT_EQ(screen_.size(), (platform::ScreenSize{80, 50}));
}

TEST_F(SplashTest, WaitsFiveSecondsOrForAKey) {
    install(compileSplash(pictureSource()));
    show();
    // With no keys the wait ends on time alone: at least 5000 and under 6000 ms of clock time.
    EXPECT_GE(clock_.now, 5000u);
    EXPECT_LT(clock_.now, 6000u);
    EXPECT_EQ(keyboard_->reads, 0);

    clock_.now = 1000;
    seen_ = false;
    show({kw::kLetterX}, 3);
    // A key ends the wait within a second of clock time, and it is read, not left for the program.
    EXPECT_EQ(keyboard_->reads, 1) << "the key is consumed";
    EXPECT_LT(clock_.now, 1000u + 1000u);
}

// A change of the terminal's size is read but is no key: the key after it
// ends the wait.
TEST_F(SplashTest, ATerminalResizeDoesNotEndTheWait) {
    install(compileSplash(pictureSource()));
    clock_.now = 1000;
    show({platform::kScreenResized, kw::kLetterX}, 3);
    // Two reads: the resize word, then the key that ends the wait.
    EXPECT_EQ(keyboard_->reads, 2);
    EXPECT_LT(clock_.now, 1000u + 1000u);
}

TEST_F(SplashTest, ShownJustBeforeMidnightOnlyAKeyEndsTheWait) {
    install(compileSplash(pictureSource()));
    // 86398000 ms is two seconds before the 86400000 ms of a full day. The test requires that the
    // time limit not end the wait, so clock time runs past 86405000 before the key does.
    clock_.now = 86398000; // 23:59:58
    show({kw::kLetterX}, 400);
    EXPECT_EQ(keyboard_->reads, 1);
    EXPECT_GT(clock_.now, 86400000u + 5000u) << "the wait went on past midnight";
}

TEST_F(SplashTest, BadFilesShowNothing) {
    const auto good = compileSplash(pictureSource());
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // Each case spoils a copy of the good bytes: byte 8 is the version, and bytes 9 and 11 are the
    // low bytes of width and height.
    const Case cases[] = {
        {"missing file", [](Bytes& b) { b.clear(); }},
        {"no magic", [](Bytes& b) { b[0] = '#'; }},
        {"version 2", [](Bytes& b) { b[8] = 2; }},
        {"short by one byte", [](Bytes& b) { b.pop_back(); }},
        {"size without a video mode (25 x 80)",
         [](Bytes& b) {
             // 25 wide by 80 high is a size for which no video mode is expected.
             b[9] = 25;
             b[11] = 80;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.spoil(bytes);
        // Clearing first makes the empty case a missing file, since install is skipped for it.
        dos_.files.clear();
        if (!bytes.empty())
            install(bytes);
        screen_.setMode(80, 50);
        // A marker cell: a rejected file must neither draw nor change the mode.
        screen_.write(0, 0, "keep", 0x07);
        seen_ = false;
        show();
        EXPECT_FALSE(seen_);
        EXPECT_EQ(screen_.size(), (platform::ScreenSize{80, 50}));
        EXPECT_EQ(screen_.cellAt(0, 0), (platform::Cell{'k', 0x07}));
    }
}

TEST_F(SplashTest, FallsBackToTheProgramDirectory) {
    // Only the program directory holds the file, so the current-directory path is tried first, and
    // the last opened path is the fallback.
    dos_.files["C:\\OPT\\vivurir.sph"] = compileSplash(pictureSource());
    keyboard_ = std::make_unique<ScriptKeyboard>(std::vector<platform::KeyWord>{}, 1000000);
    keyboard_->onPoll = [this] { seen_ = true; };
    showSplash({model_, *keyboard_, clock_, dos_}, "vivurir.sph", "C:\\OPT");
    EXPECT_TRUE(seen_);
    EXPECT_EQ(dos_.opened.back(), "C:\\OPT\\vivurir.sph");
}

TEST(SplashFile, CellCountIsTakenModulo65536) {
    // 256 x 256 is 65536 cells: none are read, and drawing must not underflow.
    Bytes bytes{'*', 'S', 'P', 'L', 'A', 'S', 'H', '*', 1, 0, 1, 0, 1, 0x17, 0, 0};
    const auto picture = parseSplashFile(bytes);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 256);
    EXPECT_TRUE(picture->cells.empty());
}

} // namespace
} // namespace vantrel::test
