/*
 * Runs the full-screen viewer. It checks the terminal with the low resolution and shows the
 * splash, then builds and runs a MainWindow, building a new one whenever the run changed
 * state.highResolution. The fitScreen callback in the shared WindowContext lets the window set the
 * mode again after a terminal resize. At the end the display flags are copied into the settings
 * and written, and the low resolution is restored.
 */
#include "app/interactive_run.h"

#include "resources/language_path.h"
#include "resources/settings_file.h"
#include "resources/splash_screen.h"
#include "screen/ui_status.h"
#include "screen/video_mode.h"

namespace vantrel {
namespace {

constexpr int kLowResolutionRows = 25;
// A terminal of 24 rows (the usual size) gets the low resolution's layout
// one row shorter.
constexpr int kSmallestRows = 24;

// High asks for the tallest mode only. Low tries 25 rows, then 24, so a 24-row terminal gets 24
// and a smaller one returns the failing status.
screen::UiStatus setResolution(screen::TextScreen& screen, bool high) {
    if (high)
        return screen::setTextRows(screen, screen::kTallest);
    if (screen::setTextRows(screen, kLowResolutionRows) == screen::UiStatus::kOk)
        return screen::UiStatus::kOk;
    return screen::setTextRows(screen, kSmallestRows);
}

} // namespace

std::int32_t runInteractive(platform::Platform& machine, const InteractiveHost& host,
                            ViewerState& state) {
    screen::TextScreen screen(machine.screen);
    screen.desk().texts() = state.toolkitTexts;
    if (setResolution(screen, false) != screen::UiStatus::kOk) {
        if (host.error)
            host.error(kTerminalTooSmall);
        return code(ViewerResult::kListFailed);
    }
    showSplash(SplashDevices{screen, machine.keyboard, machine.clock, machine.dos},
               narrowText(state.settings.splashFile), host.programDirectory);
    screen::KeyReader keys(machine.keyboard, machine.screen);
    const WindowContext context{
        .screen = screen,
        .keys = keys,
        .dos = machine.dos,
        .bios = machine.bios,
        .clock = machine.clock,
        .access = host.access,
        .names = host.names,
        .helpFilePath =
            languageFilePath(machine.dos, state.settings.helpFile, host.programDirectory),
        .programDirectory = host.programDirectory,
        .fitScreen = [&screen, &state] {
            return setResolution(screen, state.highResolution) == screen::UiStatus::kOk;
        }};
    for (;;) {
        const bool high = state.highResolution;
        // A failed high mode falls back to low and clears the flag, so the saved setting records
        // low.
        if (setResolution(screen, high) != screen::UiStatus::kOk && high) {
            // A display without more rows keeps the low resolution.
            state.highResolution = false;
            setResolution(screen, false);
        }
        MainWindow window(state, context);
        // A build failure is shown in a box and returned at once, without writing the settings.
        if (const std::int32_t built = window.build(); built != 0) {
            reportResult(state, screen, keys, built);
            return built;
        }
        window.run();
        // The same resolution as before means the window was left; otherwise the loop builds one
        // for the new mode.
        if (state.highResolution == high)
            break;
    }
    state.settings.highResolution = state.highResolution;
    state.settings.decodedMode = state.decodedMode;
    state.settings.infoWindowVisible = state.infoWindowVisible;
    SettingsFile settingsFile(machine.dos);
    writeViewerState(settingsFile, state.settings);
    setResolution(screen, false);
    screen.refresh();
    // reportResult stores each negative result here, so the last one shown wins.
    return state.lastFailure;
}

} // namespace vantrel
