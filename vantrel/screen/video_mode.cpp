/*
 * Maps a requested mode size to platform text sizes and switches the screen. findVideoMode takes
 * the first kVideoModes entry of exactly that size, and each successful platform switch is
 * followed by TextScreen::resize.
 */
#include "screen/video_mode.h"

#include "screen/ui_status.h"

namespace vantrel::screen {

std::optional<VideoMode> findVideoMode(int width, int height) {
    for (const VideoMode& mode : kVideoModes) {
        if (mode.width == width && mode.height == height) {
            return mode;
        }
    }
    return std::nullopt;
}

UiStatus setVideoMode(TextScreen& screen, int width, int height) {
    const std::optional<VideoMode> mode = findVideoMode(width, height);
    if (!mode) {
        return UiStatus::kVideoModeUnsupported;
    }
    // Tries the sizes best first and keeps the first one the device accepts. For 800 x 600 that is
    // 100 x 37, then 100 columns at most rows, then 80 columns at most rows.
    for (const platform::ScreenSize& size : mode->textSizes) {
        if (screen.device().setMode(size.columns, size.rows)) {
            screen.resize();
            return UiStatus::kOk;
        }
    }
    return UiStatus::kVideoModeUnsupported;
}

UiStatus setTextRows(TextScreen& screen, int rows) {
    if (!screen.device().setMode(80, rows)) {
        return UiStatus::kVideoModeUnsupported;
    }
    screen.resize();
    return UiStatus::kOk;
}

} // namespace vantrel::screen
