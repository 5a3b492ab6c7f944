/*
 * Tests the choice of text mode. setVideoMode takes a size, either a text size or a pixel
 * resolution, and switches a FakeScreen to a text size that it offers, with the TextScreen
 * following the new size. findVideoMode gives the mode number for a size, and setTextRows changes
 * only the row count. The file also checks UiStatus codes and the text each code is given.
 */
#include "fakes.h"
#include "screen/ui_status.h"
#include "screen/video_mode.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

// One request: the size asked for, the sizes the device offers, and the expected status and
// resulting device size.
struct ModeCase {
    int width;
    int height;
    std::vector<platform::ScreenSize> offered;
    UiStatus status;
    platform::ScreenSize size;
};

TEST(VideoMode, SizesMapToTheTextSizesTheScreenOffers) {
    const std::vector<platform::ScreenSize> vga{{40, 25}, {80, 25}, {80, 30}, {80, 50}, {100, 37}};
    const std::vector<platform::ScreenSize> plain{{40, 25}, {80, 25}, {80, 43}, {80, 50}};
    const ModeCase cases[] = {
        {40, 25, vga, UiStatus::kOk, {40, 25}},
        {80, 25, vga, UiStatus::kOk, {80, 25}},
        {320, 200, vga, UiStatus::kOk, {40, 25}},
        {640, 200, vga, UiStatus::kOk, {80, 25}},
        {640, 480, vga, UiStatus::kOk, {80, 30}},
        {800, 600, vga, UiStatus::kOk, {100, 37}},
        // Without 80 x 30 or 100 columns: the tallest 80-column mode.
        {640, 480, plain, UiStatus::kOk, {80, 50}},
        {800, 600, plain, UiStatus::kOk, {80, 50}},
        // Sizes that are not modes, and a mode the screen cannot show.
        {80, 50, vga, UiStatus::kVideoModeUnsupported, {60, 20}},
        {1024, 768, vga, UiStatus::kVideoModeUnsupported, {60, 20}},
        {0, 0, vga, UiStatus::kVideoModeUnsupported, {60, 20}},
        {40, 25, {{80, 25}}, UiStatus::kVideoModeUnsupported, {60, 20}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Each case starts from 60 x 20, a size in no list, so a failed request shows as the size
        // left unchanged.
        FakeScreen device({60, 20}, c.offered);
        TextScreen screen(device);
        EXPECT_EQ(setVideoMode(screen, c.width, c.height), c.status);
        EXPECT_EQ(device.size(), c.size);
        EXPECT_EQ(screen.columns(), c.size.columns);
        EXPECT_EQ(screen.rows(), c.size.rows);
        // The status row follows the new size and is its last row.
        EXPECT_EQ(screen.statusRow(), c.size.rows - 1);
    }
}

TEST(VideoMode, ModeNumbers) {
    const std::pair<std::pair<int, int>, std::uint16_t> cases[] = {
        {{40, 25}, 0x01},   {{80, 25}, 0x03},   {{320, 200}, 0x0D},
        {{640, 200}, 0x0E}, {{640, 480}, 0x12}, {{800, 600}, 0x102},
    };
    for (const auto& [size, mode] : cases) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        const auto found = findVideoMode(size.first, size.second);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->mode, mode);
    }
    // Swapped width and height are not found, so sizes are matched as ordered pairs.
    EXPECT_FALSE(findVideoMode(25, 80).has_value());
}

TEST(VideoMode, TextRowsForLowAndHighResolution) {
    FakeScreen device({80, 25}, {{80, 25}, {80, 43}, {80, 50}});
    TextScreen screen(device);
    // kTallest picks the most rows offered, 50 here, and the work area grows to rows 2 to 48.
    EXPECT_EQ(setTextRows(screen, kTallest), UiStatus::kOk);
    EXPECT_EQ(screen.rows(), 50);
    EXPECT_EQ(screen.workArea(), (Rect{0, 2, 79, 48}));
    EXPECT_EQ(setTextRows(screen, 25), UiStatus::kOk);
    EXPECT_EQ(screen.rows(), 25);
    // 30 rows is not offered, so the call fails and the 25 rows stay.
    EXPECT_EQ(setTextRows(screen, 30), UiStatus::kVideoModeUnsupported);
    EXPECT_EQ(screen.rows(), 25);
}

TEST(UiStatus, CodesAreTheNegativeNumbersOfTheirBitPatterns) {
    // code reads the status's 32-bit pattern as a signed number: 0xC0020009 − 2^32 = −1073610743,
    // as in the second case.
    EXPECT_EQ(code(UiStatus::kVideoModeUnsupported), -1073610750);
    EXPECT_EQ(code(UiStatus::kDirectoryNotEntered), -1073610743);
}

// Every toolkit status has its meaning; other numbers have none.
TEST(UiStatus, TableGivesEachCodeItsMeaning) {
    EXPECT_EQ(uiStatusMeaning(static_cast<std::int32_t>(0xC0020005u)),
              "dialog cancelled, or the current directory is unknown");
    EXPECT_EQ(uiStatusMeaning(static_cast<std::int32_t>(0xC0020009u)),
              "directory cannot be entered");
    // 0xC0020008 lies between known codes and still has no meaning, as does −21.
    EXPECT_EQ(uiStatusMeaning(static_cast<std::int32_t>(0xC0020008u)), "");
    EXPECT_EQ(uiStatusMeaning(-21), "");
}

} // namespace
} // namespace vantrel::screen::test
