#pragma once

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "screen/text_screen.h"

#include <string_view>

namespace vantrel {

// How long the splash picture stays up unless a key is pressed.
inline constexpr std::uint32_t kSplashSeconds = 5;

struct SplashDevices {
    screen::TextScreen& screen;
    platform::Keyboard& keyboard;
    platform::Clock& clock;
    platform::Dos& dos;
};

// Shows the splash file `name` from the current directory: clears the
// screen in the file's colour, switches to the video mode of its size,
// draws every cell but the last, waits 5 seconds or for a key (which is
// consumed) and returns to the screen size it found. Any problem with the
// file shows nothing. When the current directory lacks the file it is
// taken from `programDirectory` (the viewer's own, a DOS path) if given.
void showSplash(SplashDevices devices, std::string_view name,
                std::string_view programDirectory = {});

} // namespace vantrel
