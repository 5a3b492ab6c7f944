// screendemo READY_FILE: draws a fixed picture through the ncurses screen and
// writes "drawn" to READY_FILE (a FIFO the caller waits on); then reads keys
// through the terminal keyboard up to a "q", shows their key words on row 8,
// writes "keys" to READY_FILE, and ends after one more key.
// screendemo --keys READY_FILE: the same keys without any screen, printed on
// standard output as a line-mode program would (the terminal is not cleared).
#include "common/curses_screen.h"
#include "common/terminal_keyboard.h"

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

void announce(const char* path, const char* what) {
    if (std::FILE* ready = std::fopen(path, "w")) {
        std::fprintf(ready, "%s\n", what);
        std::fclose(ready);
    }
}

std::string readKeys(common::TerminalKeyboard& keyboard) {
    std::string shown = "keys:";
    for (;;) {
        platform::KeyWord key = keyboard.readKey();
        char word[8];
        std::snprintf(word, sizeof word, " %04X", key);
        shown += word;
        if ((key & 0xFF) == 'q' || key == platform::kEndOfInput)
            return shown;
    }
}

} // namespace

int keysOnly(const char* ready) {
    common::TerminalKeyboard keyboard(STDIN_FILENO);
    announce(ready, "drawn");
    std::printf("%s\n", readKeys(keyboard).c_str());
    std::fflush(stdout);
    announce(ready, "keys");
    return keyboard.readKey() == platform::kEndOfInput ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--keys")
        return keysOnly(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screendemo [--keys] READY_FILE\n");
        return 2;
    }
    common::CursesScreen screen;
    draw(screen);
    announce(argv[1], "drawn");
    common::TerminalKeyboard keyboard(STDIN_FILENO);
    screen.write(2, 8, readKeys(keyboard), 0x07);
    screen.refresh();
    announce(argv[1], "keys");
    return keyboard.readKey() == platform::kEndOfInput ? 1 : 0;
}
