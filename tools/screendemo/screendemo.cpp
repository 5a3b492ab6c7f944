// screendemo READY_FILE: draws a fixed picture through the ncurses screen,
// writes "drawn" to READY_FILE (a FIFO the caller waits on) and then waits
// for one key before it ends.
#include "common/curses_screen.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string modeText(bool offered, const platform::Screen& screen) {
    if (!offered)
        return "refused";
    return std::to_string(screen.size().columns) + "x" + std::to_string(screen.size().rows);
}

void draw(common::CursesScreen& screen) {
    bool tall = screen.setMode(80, 43);
    bool tallest = screen.setMode(80, 0);
    screen.clear(0x07);
    screen.write(2, 1, "\xC9\xCD\xCD\xCD\xBB", 0x1F);
    screen.write(2, 2, "\xBAHi!\xBA", 0x1F);
    screen.write(2, 3, "\xC8\xCD\xCD\xCD\xBC", 0x1F);
    screen.write(2, 4, "80x43 " + modeText(tall, screen) + ", tallest " + modeText(tallest, screen),
                 0x07);
    screen.write(2, 5, "\x82t\xE9 \xB0\xB1\xB2\xDB \x01\x18", 0x4E);
    screen.write(75, 6, "CLIPPEDXYZ", 0x70);
    screen.setCursorShape(platform::kCursorHidden);
    screen.refresh();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screendemo READY_FILE\n");
        return 2;
    }
    common::CursesScreen screen;
    draw(screen);
    if (std::FILE* ready = std::fopen(argv[1], "w")) {
        std::fputs("drawn\n", ready);
        std::fclose(ready);
    }
    char key = 0;
    return ::read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
