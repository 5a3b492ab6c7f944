#pragma once

#include "platform/environment.h"
#include "platform/screen.h"

#include <memory>

namespace common {

// The ncurses screen when standard output is a terminal and BMC_SCREEN is not
// "headless"; otherwise the headless screen, dumping to BMC_SCREEN_DUMP when
// that names a file.
std::unique_ptr<platform::Screen> makeScreen(const platform::Environment& env);

} // namespace common
