#pragma once

#include "screen/text_screen.h"
#include "screen/ui_status.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vantrel::screen {

// A video mode named by its size (text columns x rows, or pixels for the
// graphics modes) and the text sizes of the platform screen that stand for
// it, best first. Tallest (rows 0) asks for the most rows at that width.
struct VideoMode {
    int width;
    int height;
    std::uint16_t mode;
    std::array<platform::ScreenSize, 3> textSizes;
};

inline constexpr int kTallest = 0;

// The modes the viewer may ask for. Graphics modes map to the text grid of
// their character cells: 8 x 8 cells in the 200-line modes, 8 x 16 cells in
// the 480- and 600-line modes.
inline constexpr std::array kVideoModes{
    VideoMode{40, 25, 0x01, {{{40, 25}, {40, 25}, {40, 25}}}},
    VideoMode{80, 25, 0x03, {{{80, 25}, {80, 25}, {80, 25}}}},
    VideoMode{320, 200, 0x0D, {{{40, 25}, {40, 25}, {40, 25}}}},
    VideoMode{640, 200, 0x0E, {{{80, 25}, {80, 25}, {80, 25}}}},
    VideoMode{640, 480, 0x12, {{{80, 30}, {80, kTallest}, {80, kTallest}}}},
    VideoMode{800, 600, 0x102, {{{100, 37}, {100, kTallest}, {80, kTallest}}}},
};

std::optional<VideoMode> findVideoMode(int width, int height);

// Switches the platform screen to the mode of that size and takes the new
// size into the screen model. UiStatus::kVideoModeUnsupported for other sizes,
// or when the platform screen offers none of the mode's text sizes.
UiStatus setVideoMode(TextScreen& screen, int width, int height);

// The viewer's own text modes: 80 columns with `rows` rows, or the most rows
// the display offers with kTallest.
UiStatus setTextRows(TextScreen& screen, int rows);

} // namespace vantrel::screen
