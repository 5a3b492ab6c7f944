#include "common/screen_factory.h"

#include "common/curses_screen.h"
#include "common/headless_screen.h"

#include <unistd.h>

namespace common {

std::unique_ptr<platform::Screen> makeScreen(const platform::Environment& env) {
    if (::isatty(STDOUT_FILENO) && env.get("BMC_SCREEN").value_or("") != "headless")
        return std::make_unique<CursesScreen>();
    auto dump = env.get("BMC_SCREEN_DUMP");
    if (dump && dump->empty())
        dump.reset();
    return std::make_unique<HeadlessScreen>(dump);
}

} // namespace common
