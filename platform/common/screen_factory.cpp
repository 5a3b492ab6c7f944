#include "common/screen_factory.h"

#include "common/curses_screen.h"
#include "common/headless_screen.h"

#include <unistd.h>

namespace common {

std::unique_ptr<platform::Screen> makeScreen(const platform::Environment& env) {
    if (::isatty(STDOUT_FILENO) && env.get("BMC_SCREEN").value_or("") != "headless") {
        // NO_COLOR, when set and not empty, asks for no colours (no-color.org).
        const bool colours = env.get("NO_COLOR").value_or("").empty();
        return std::make_unique<CursesScreen>(colours);
    }
    auto dump = env.get("BMC_SCREEN_DUMP");
    if (dump && dump->empty())
        dump.reset();
    return std::make_unique<HeadlessScreen>(dump);
}

} // namespace common
