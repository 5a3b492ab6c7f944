#pragma once

#include "platform/environment.h"
#include "platform/keyboard.h"

#include <memory>

namespace common {

// The terminal keyboard when standard input is a terminal and BMC_SCREEN is
// not "headless"; otherwise the piped keyboard on standard input.
std::unique_ptr<platform::Keyboard> makeKeyboard(const platform::Environment& env);

} // namespace common
