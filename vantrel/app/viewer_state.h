#pragma once

#include "app/command_line.h"
#include "platform/platform.h"
#include "resources/string_file.h"
#include "resources/viewer_settings.h"
#include "screen/text_screen.h"
#include "sel/sel_model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// What UI string 0 of the viewer's own string file says.
inline constexpr char kViewerTitle[] = "Vantrel Ver 1.1";

// The whole viewer's state, one for the run.
struct ViewerState {
    bool infoWindowVisible = true;
    bool highResolution = false;
    bool fileView = false; // the table shows an opened file, not the live SEL
    bool decodedMode = true;
    bool openedFileDecoded = false;
    SelModel model;
    ViewerSettings settings;
    std::u16string columnHeader;
    CommandOptions options;
    // The full path of the file the table shows in file view, opened again
    // after a change of resolution.
    std::string openedPath;
    // The last failure reported in an interactive run: it becomes the run's
    // final result, so a script sees that the viewer met an error.
    std::int32_t lastFailure = 0;
    StringFile strings;
    // The other languages' string files beside the program, loaded by the
    // first Open: a saved file's header may be in any of them.
    std::vector<std::unique_ptr<StringFile>> otherLanguages;
    bool otherLanguagesLoaded = false;
    screen::ToolkitTexts toolkitTexts;
    std::uint8_t ipmiVersion = 0;
};

// Where the viewer writes and what it knows of its host.
struct ViewerHost {
    // Plain 8-bit text for the console (standard output).
    std::function<void(std::string_view)> console;
    // Clears a terminal before a command-line run; nothing for a pipe.
    std::function<void()> clearScreen;
    // One line for standard error.
    std::function<void(std::string_view)> error;
    // The bytes of "/save -" for standard output; false when a write failed.
    std::function<bool(std::string_view)> standardOutput = nullptr;
    // What a command-line save writes (--json, --csv).
    SaveFormat format = SaveFormat::kText;
    // The DOS directory of the program, where the built language files are.
    std::string programDirectory;
};

// One run of the viewer with the arguments after the program name:
// start-up, then the command-line action. Returns the process exit status.
int runViewer(platform::Platform& machine, const ViewerHost& host,
              std::span<const std::string_view> args);

} // namespace vantrel
