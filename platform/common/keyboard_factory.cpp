/*
 * Picks how standard input becomes keys: TerminalKeyboard for an interactive terminal,
 * PipedKeyboard for pipes, files and headless runs.
 */
#include "common/keyboard_factory.h"

#include "common/piped_keyboard.h"
#include "common/terminal_keyboard.h"

#include <unistd.h>

namespace common {

std::unique_ptr<platform::Keyboard> makeKeyboard(const platform::Environment& env) {
    // An unset BMC_SCREEN compares as empty, so it never selects headless.
    if (::isatty(STDIN_FILENO) && env.get("BMC_SCREEN").value_or("") != "headless")
        return std::make_unique<TerminalKeyboard>(STDIN_FILENO);
    return std::make_unique<PipedKeyboard>(STDIN_FILENO);
}

} // namespace common
