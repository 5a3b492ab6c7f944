#define NCURSES_WIDECHAR 1

#include "common/curses_screen.h"

#include "common/cp437.h"
#include "common/resize_notice.h"

#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace common {
namespace {

// CGA colour number (blue is 1, red 4) to the curses colour (red 1, blue 4).
constexpr std::array<short, 8> kCgaToCurses = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};

enum class Palette { None, Eight, Sixteen };

struct CursesState {
    SCREEN* screen = nullptr;
    Palette palette = Palette::None;
    bool atExitRegistered = false;
};
CursesState state;

// What a signal that ends the program must undo on the terminal, prepared
// while curses starts: its handler may only write bytes and set the mode.
struct SignalRestore {
    std::array<char, 256> sequence{}; // leave the alternate screen, plain colours, cursor on
    std::size_t length = 0;
    termios shellMode{};
    bool haveShellMode = false;
};
SignalRestore restore;

constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
std::array<struct sigaction, kEndingSignals.size()> previousActions{};

void onEndingSignal(int signal) {
    if (restore.length > 0)
        (void)!::write(STDOUT_FILENO, restore.sequence.data(), restore.length);
    if (restore.haveShellMode)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &restore.shellMode);
    // Ended by the signal itself (not by curses' own handler, which exits
    // with 1), so the parent sees what ended the program.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void appendCapability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1))
        return;
    const std::size_t length = std::strlen(text);
    if (restore.length + length > restore.sequence.size())
        return;
    std::memcpy(restore.sequence.data() + restore.length, text, length);
    restore.length += length;
}

// SIGTERM and SIGHUP (and an outside SIGINT or SIGQUIT) leave the terminal
// as it was: the alternate screen left, the shell's mode back. These take
// the place of the handlers curses installs; the earlier ones come back
// when curses ends.
void prepareSignalRestore() {
    restore.length = 0;
    appendCapability("sgr0");
    appendCapability("cnorm");
    appendCapability("rmcup");
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
}

void endCurses() {
    if (state.screen == nullptr)
        return;
    endwin();
    delscreen(state.screen);
    state.screen = nullptr;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    restore.length = 0;
}

// ncursesw prints Unicode only under a UTF-8 character type; numbers and
// messages keep the C locale.
void useUtf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

short cursesColour(int cga) {
    return static_cast<short>(kCgaToCurses[cga & 7] + (cga & 8));
}

// Pairs: with 16 colours one per foreground (16) and background (8); with 8,
// the bright foregrounds share their dark pair and add bold. Grey on black,
// the usual text, is pair 0 there.
short pairFor(std::uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if (state.palette == Palette::Sixteen)
        return static_cast<short>(bg * 16 + fg + 1);
    if (state.palette == Palette::Eight)
        return static_cast<short>(bg * 8 + ((fg & 7) ^ 7));
    return 0;
}

attr_t attributesFor(std::uint8_t attr) {
    attr_t out = A_NORMAL;
    if ((attr & 0x08) != 0 && state.palette != Palette::Sixteen)
        out |= A_BOLD;
    if (state.palette == Palette::None && (attr & 0x70) != 0)
        out |= A_REVERSE;
    return out;
}

void setUpColours() {
    if (!has_colors() || start_color() == ERR)
        return;
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        state.palette = Palette::Sixteen;
        for (int attr = 0; attr < 128; ++attr)
            init_pair(pairFor(static_cast<std::uint8_t>(attr)), cursesColour(attr & 0x0F),
                      cursesColour((attr >> 4) & 7));
    } else if (COLOR_PAIRS >= 64) {
        state.palette = Palette::Eight;
        for (int attr = 0; attr < 128; ++attr) {
            short pair = pairFor(static_cast<std::uint8_t>(attr));
            if (pair != 0)
                init_pair(pair, cursesColour(attr & 7), cursesColour((attr >> 4) & 7));
        }
    }
}

// The terminal's size now (it may have changed since curses last looked).
platform::ScreenSize terminalSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
        return {size.ws_col, size.ws_row};
    if (state.screen != nullptr)
        return {COLS, LINES};
    return {80, 25};
}

} // namespace

CursesScreen::~CursesScreen() {
    if (started_)
        endCurses();
}

bool CursesScreen::start() {
    if (started_)
        return true;
    if (state.screen != nullptr) // one terminal, one screen
        return false;
    useUtf8();
    restore.haveShellMode = ::tcgetattr(STDIN_FILENO, &restore.shellMode) == 0;
    state.screen = newterm(nullptr, stdout, stdin);
    if (state.screen == nullptr)
        return false;
    prepareSignalRestore();
    // The screen follows the terminal's size: the keyboard reports changes.
    enableResizeNotices();
    if (!state.atExitRegistered) {
        std::atexit(endCurses);
        state.atExitRegistered = true;
    }
    raw();
    noecho();
    nonl();
    state.palette = Palette::None;
    if (colours_)
        setUpColours();
    started_ = true;
    return true;
}

bool CursesScreen::setMode(int columns, int rows) {
    const platform::ScreenSize terminal = terminalSize();
    auto mode = chooseTextMode(columns, rows, terminal);
    // The tallest mode is every row the terminal has.
    if (mode && rows == 0)
        mode->rows = terminal.rows;
    if (!mode || !start())
        return false;
    // A terminal that changed size since: curses takes the new size, and
    // the whole screen is drawn again.
    if (terminal.columns != COLS || terminal.rows != LINES)
        resizeterm(terminal.rows, terminal.columns);
    buffer_.reset(*mode);
    erase();
    clearok(curscr, TRUE);
    drawAll();
    return true;
}

void CursesScreen::drawCell(int column, int row) {
    platform::Cell cell = buffer_.cellAt(column, row);
    std::array<wchar_t, 2> text = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), 0};
    cchar_t out{};
    setcchar(&out, text.data(), attributesFor(cell.attr), pairFor(cell.attr), nullptr);
    mvadd_wch(row, column, &out);
}

void CursesScreen::drawAll() {
    auto size = buffer_.size();
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column)
            drawCell(column, row);
    }
}

void CursesScreen::write(int column, int row, std::string_view cp437, std::uint8_t attr) {
    auto [first, count] = buffer_.write(column, row, cp437, attr);
    if (!started_)
        return;
    for (int c = first; c < first + count; ++c)
        drawCell(c, row);
}

void CursesScreen::clear(std::uint8_t attr) {
    buffer_.clear(attr);
    if (started_)
        drawAll();
}

void CursesScreen::setCursorShape(std::uint16_t shape) {
    buffer_.cursorShape = shape;
    if (started_)
        curs_set(buffer_.cursorVisible() ? 1 : 0);
}

void CursesScreen::setCursorPosition(int column, int row) {
    buffer_.cursorColumn = column;
    buffer_.cursorRow = row;
}

void CursesScreen::refresh() {
    if (!started_)
        return;
    auto size = buffer_.size();
    if (buffer_.cursorRow >= 0 && buffer_.cursorRow < size.rows && buffer_.cursorColumn >= 0 &&
        buffer_.cursorColumn < size.columns)
        move(buffer_.cursorRow, buffer_.cursorColumn);
    ::refresh();
}

} // namespace common
