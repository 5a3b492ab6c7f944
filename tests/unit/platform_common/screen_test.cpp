/*
 * Checks the headless screen, text-mode choice and the CP437 conversions. HeadlessScreen keeps a
 * grid of character and attribute cells: setMode sizes it, write fills it with clipping, and dump
 * renders it as a header, text rows and an attribute map. makeScreen builds one from the
 * environment, and refresh writes that dump to the named file. The Cp437 tests compare the code
 * page tables with iconv and with each other.
 */
#include "common/cp437.h"
#include "common/headless_screen.h"
#include "common/screen_factory.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace common {
namespace {

// Each case starts from 40x25, so a refused mode must leave the size at 40x25. Rows 0 asks for the
// tallest mode of that width: 80x50 for 80 columns, 40x25 for 40.
TEST(HeadlessScreen, OffersTheTextModesByWidthAndRows) {
    struct Case {
        int columns;
        int rows;
        bool offered;
        platform::ScreenSize size;
    };
    const Case cases[] = {
        {80, 25, true, {80, 25}},  {40, 25, true, {40, 25}},   {80, 43, true, {80, 43}},
        {80, 50, true, {80, 50}},  {80, 0, true, {80, 50}},    {40, 0, true, {40, 25}},
        {80, 30, false, {40, 25}}, {132, 25, false, {40, 25}}, {320, 200, false, {40, 25}},
        {40, 50, false, {40, 25}}, {0, 0, false, {40, 25}},    {80, 24, true, {80, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        HeadlessScreen screen;
        // Forcing 40x25 first is what lets every refused case expect the same size.
        ASSERT_TRUE(screen.setMode(40, 25));
        EXPECT_EQ(screen.setMode(c.columns, c.rows), c.offered);
        EXPECT_EQ(screen.size(), c.size); // a refused mode keeps the old one
    }
}

// With rows 0 the result is the tallest offered mode that fits the display. An 80x49 display gets
// 80x43 because 80x50 is too tall, and a 100x30 display gets 80x25. An explicit size that is too
// wide or too tall gives nullopt, as 80x25 does on a 79-column display.
TEST(TextModes, TheDisplayLimitsTheTallestMode) {
    struct Case {
        int columns;
        int rows;
        platform::ScreenSize display;
        std::optional<platform::ScreenSize> mode;
    };
    const Case cases[] = {
        {80, 0, {80, 49}, platform::ScreenSize{80, 43}},
        {80, 0, {100, 30}, platform::ScreenSize{80, 25}},
        {80, 0, {80, 24}, platform::ScreenSize{80, 24}},
        {80, 25, {80, 24}, std::nullopt},
        {80, 24, {80, 24}, platform::ScreenSize{80, 24}},
        {80, 24, {80, 23}, std::nullopt},
        {80, 25, {79, 60}, std::nullopt},
        {40, 25, {79, 25}, platform::ScreenSize{40, 25}},
        {80, 50, {80, 50}, platform::ScreenSize{80, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.display.columns) + "x" + std::to_string(c.display.rows));
        EXPECT_EQ(chooseTextMode(c.columns, c.rows, c.display), c.mode);
    }
}

// Clipping works per character. A write at column 75 of 80 keeps A to E, one at -2 drops X and Y
// and puts Z at column 0, and rows outside 0 to 24 or a start past the right edge write nothing.
TEST(HeadlessScreen, WritesAreClippedAtTheEdges) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.setMode(80, 25));
    screen.write(75, 0, "ABCDEFGH", 0x1F);
    screen.write(-2, 1, "XYZ", 0x70);
    screen.write(0, 25, "gone", 0x4E);
    screen.write(0, -1, "gone", 0x4E);
    screen.write(90, 2, "gone", 0x4E);
    EXPECT_EQ(screen.cellAt(75, 0), (platform::Cell{'A', 0x1F}));
    EXPECT_EQ(screen.cellAt(79, 0), (platform::Cell{'E', 0x1F}));
    EXPECT_EQ(screen.cellAt(0, 1), (platform::Cell{'Z', 0x70})); // X and Y were left of 0
    EXPECT_EQ(screen.cellAt(1, 1), (platform::Cell{' ', 0x07}));
    EXPECT_EQ(screen.cellAt(0, 24), (platform::Cell{' ', 0x07}));
    EXPECT_EQ(screen.cellAt(80, 0), (platform::Cell{' ', 0x07})); // outside reads blank
    // text() gives one newline-ended line per row with trailing blanks dropped: row 0 is 75 spaces
    // plus ABCDE, row 1 is Z, and the other 23 rows are empty.
    EXPECT_EQ(screen.text(), std::string(75, ' ') + "ABCDE\nZ\n" + std::string(23, '\n'));
}

// With no setMode call the screen already spans 80x25, since clear reaches (79,24). clear uses the
// given attribute, while a mode change resets every cell to a blank with 07h.
TEST(HeadlessScreen, ClearAndModeChangeResetTheCells) {
    HeadlessScreen screen;
    screen.write(0, 0, "x", 0x1F);
    screen.clear(0x17);
    EXPECT_EQ(screen.cellAt(0, 0), (platform::Cell{' ', 0x17}));
    EXPECT_EQ(screen.cellAt(79, 24), (platform::Cell{' ', 0x17}));
    screen.write(0, 0, "x", 0x1F);
    ASSERT_TRUE(screen.setMode(80, 50));
    EXPECT_EQ(screen.cellAt(0, 0), (platform::Cell{' ', 0x07}));
    EXPECT_EQ(screen.cellAt(0, 49), (platform::Cell{' ', 0x07}));
}

// A small framed box in 40 x 25, as the viewer draws them.
void drawBox(platform::Screen& screen) {
    screen.clear(0x1F);
    screen.write(1, 1, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", 0x3F);
    screen.write(1, 2, "\xBA Ok \x10\x11\xBA", 0x3F);
    // Writing Ok again over the same characters only changes their attribute, which shows as
    // symbol 3 in the map.
    screen.write(3, 2, "Ok", 0x5F);
    screen.write(1, 3, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC", 0x3F);
    // Attribute 00h gives these cells the lowest map symbol, and the bytes come out as their CP437
    // glyphs in the dump's text rows.
    screen.write(2, 4, "\xB0\xB1\xB2\xDB\x82t\xE9", 0x00);
    screen.write(0, 24, "Status", 0x70);
    screen.setCursorPosition(3, 2);
    screen.setCursorShape(platform::kCursorHidden);
}

// The dump is a header with mode, cursor and cursor visibility, one UTF-8 text line per row, then
// an attributes line that gives each attribute in use a symbol in ascending order, then one map
// row per screen row.
TEST(HeadlessScreen, DumpShowsTextAttributesAndCursor) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.setMode(40, 25));
    drawBox(screen);
    // Map rows: the cells written, then 1Fh (symbol 1) to the right edge.
    auto mapRow = [](const std::string& start) {
        return start + std::string(40 - start.size(), '1') + "\n";
    };
    std::string expected = "screen 40x25 cursor 3,2 hidden\n"
                           "\n"
                           " ╔══════╗\n"
                           " ║ Ok ►◄║\n"
                           " ╚══════╝\n"
                           "  ░▒▓█étΘ\n" +
                           std::string(19, '\n') +
                           "Status\n"
                           "attributes 0=00 1=1F 2=3F 3=5F 4=70\n" +
                           mapRow("") + mapRow("122222222") + mapRow("122332222") +
                           mapRow("122222222") + mapRow("110000000");
    // Rows 5 to 23 hold only the cleared background, so their map rows are all symbol 1.
    for (int row = 5; row < 24; ++row)
        expected += mapRow("");
    expected += mapRow("444444");
    EXPECT_EQ(screen.dump(), expected);
}

// makeScreen with these variables returns a HeadlessScreen whose refresh replaces the whole file
// with the current dump; setMode and write alone create no file.
TEST(HeadlessScreen, RefreshRewritesTheDumpFile) {
    TempDir tmp;
    platform::MapEnvironment env;
    env.set("BMC_SCREEN", "headless");
    env.set("BMC_SCREEN_DUMP", tmp / "screen.txt");
    auto screen = makeScreen(env);
    ASSERT_TRUE(screen->setMode(80, 25));
    EXPECT_FALSE(tmp.exists("screen.txt")); // nothing until refresh
    screen->write(0, 0, "first", 0x07);
    screen->refresh();
    auto& headless = dynamic_cast<HeadlessScreen&>(*screen);
    EXPECT_EQ(tmp.readFile("screen.txt"), headless.dump());
    screen->write(0, 0, "second", 0x4E);
    screen->refresh();
    EXPECT_EQ(tmp.readFile("screen.txt"), headless.dump());
    EXPECT_NE(tmp.readFile("screen.txt").find("second"), std::string::npos);
}

// Compares cp437ToUtf8 with iconv for each byte from 80h to FFh, and skips the test where the C
// library has no CP437 converter.
TEST(Cp437, HighHalfAgreesWithTheSystemConverter) {
    iconv_t converter = iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "the C library has no CP437 converter";
    for (int byte = 0x80; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        char in = static_cast<char>(byte);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        std::array<char, 8> out{};
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        // iconv returns (size_t)-1 when it fails on the byte.
        ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft),
                  static_cast<std::size_t>(-1));
        // The expected text runs from the start of the buffer up to outPtr, where iconv stopped
        // writing.
        EXPECT_EQ(cp437ToUtf8(std::string(1, in)), std::string(out.data(), outPtr));
    }
    iconv_close(converter);
}

// Every byte from 1 to FFh must round-trip through Unicode, so no two bytes share a code point.
// Byte 0 is left out because it renders as a space.
TEST(Cp437, EveryByteHasItsOwnGlyph) {
    for (int byte = 1; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
    }
    EXPECT_EQ(cp437ToUtf8("\x01\x0F\x18\x7F"), "☺☼↑⌂");
    EXPECT_EQ(cp437ToUtf8(std::string(1, '\0')), " ");
}

// cp437TextToUtf8 keeps carriage return, newline, tab and bell as those characters and turns high
// bytes into their UTF-8 letters. Plain ASCII and empty input come back unchanged.
TEST(Cp437, ConsoleTextKeepsTheControlCharacters) {
    // German string file texts: ü (81h), ä (84h), ö (94h), ß (E1h), Ä (8Eh).
    EXPECT_EQ(cp437TextToUtf8("Gr\x81\xE1"
                              "e\r\n\tL\x94schen \x84 \x8E\a"),
              "Grüße\r\n\tLöschen ä Ä\a");
    EXPECT_EQ(cp437TextToUtf8("plain ASCII 0123 ~\n"), "plain ASCII 0123 ~\n");
    EXPECT_EQ(cp437TextToUtf8(""), "");
}

} // namespace
} // namespace common
