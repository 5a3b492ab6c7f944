#include "resources/splash_screen.h"

#include "resources/language_path.h"
#include "resources/splash_file.h"
#include "screen/ui_status.h"
#include "screen/video_mode.h"

namespace vantrel {
namespace {

// Polling interval of the wait; the keyboard is checked between delays.
constexpr std::uint32_t kPollMillis = 50;

void drawCells(screen::TextScreen& screen, const SplashPicture& picture) {
    // The bottom-right cell is left alone: writing it would scroll a BIOS
    // text screen, so it keeps the screen colour.
    const std::size_t count = picture.cells.empty() ? 0 : picture.cells.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const auto column = static_cast<int>(i % static_cast<std::size_t>(picture.width));
        const auto row = static_cast<int>(i / static_cast<std::size_t>(picture.width));
        screen.putChar(column, row, picture.cells[i].ch, picture.cells[i].attr);
    }
}

// Waits until the seconds-since-midnight clock has moved 5 seconds on, or a
// key comes. Shown in the last 5 seconds of a day the clock never gets
// there, and only a key ends the wait.
void waitForKeyOrTimeout(platform::Keyboard& keyboard, platform::Clock& clock) {
    const std::uint32_t until = clock.secondsSinceMidnight() + kSplashSeconds;
    while (clock.secondsSinceMidnight() < until) {
        // A change of the terminal's size is no key: the window that
        // follows is laid out for the size there is then.
        if (keyboard.keyAvailable() && keyboard.readKey() != platform::kScreenResized)
            return;
        clock.delay(kPollMillis);
    }
}

} // namespace

void showSplash(SplashDevices devices, std::string_view name, std::string_view programDirectory) {
    const auto here = splashPath(devices.dos, name);
    const auto path =
        devices.dos.fileSize(here) ? here : languageFilePath(devices.dos, name, programDirectory);
    const auto picture = loadSplashFile(devices.dos, path);
    // A size without a video mode shows nothing, not even the cleared screen.
    if (!picture || !screen::findVideoMode(picture->width, picture->height))
        return;
    auto& screen = devices.screen;
    screen.clear(picture->screenColour);
    const auto before = screen.device().size();
    if (screen::setVideoMode(screen, picture->width, picture->height) != screen::UiStatus::kOk)
        return;
    // The mode switch may have blanked the screen in another colour.
    screen.clear(picture->screenColour);
    screen.showCursor(false);
    drawCells(screen, *picture);
    screen.refresh();
    waitForKeyOrTimeout(devices.keyboard, devices.clock);
    screen.device().setMode(before.columns, before.rows);
    screen.resize();
}

} // namespace vantrel
