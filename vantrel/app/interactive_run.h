#pragma once

#include "app/main_window.h"
#include "app/viewer_state.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

// What an interactive run needs beyond the machine.
struct InteractiveHost {
    SelAccess& access;
    const SmbiosNames& names;
    // The DOS directory of the program, where the built language files are.
    std::string programDirectory;
    // One line for standard error (the refusal of a too small terminal).
    std::function<void(std::string_view)> error;
};

// A message box before the window exists has nowhere to stand: a terminal
// smaller than 80 x 24 is refused with this line and the result -7.
inline constexpr char kTerminalTooSmall[] =
    "vantrel: the full-screen viewer needs a terminal of at least 80 x 24 characters\n";

// The full-screen viewer: splash screen, then the main window at 25 rows
// (low resolution) or at every row the display has (high), rebuilt after
// each change of resolution; at the end the state keys of sel.ini are
// written back. Returns the final result: 0, or the last failure reported
// while the window was up.
std::int32_t runInteractive(platform::Platform& machine, const InteractiveHost& host,
                            ViewerState& state);

} // namespace vantrel
