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

std::int32_t setVideoMode(TextScreen& screen, int width, int height) {
    const std::optional<VideoMode> mode = findVideoMode(width, height);
    if (!mode) {
        return kStatusVideoModeUnsupported;
    }
    for (const platform::ScreenSize& size : mode->textSizes) {
        if (screen.device().setMode(size.columns, size.rows)) {
            screen.resize();
            return kStatusOk;
        }
    }
    return kStatusVideoModeUnsupported;
}

std::int32_t setTextRows(TextScreen& screen, int rows) {
    if (!screen.device().setMode(80, rows)) {
        return kStatusVideoModeUnsupported;
    }
    screen.resize();
    return kStatusOk;
}

} // namespace vantrel::screen
