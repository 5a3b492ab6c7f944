#include "common/terminal_keyboard.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace common {
namespace {

// The terminal state to go back to. Process-wide because the handlers of
// exit and of signals need it.
struct SavedTerminal {
    int fd = -1;
    termios mode{};
    bool active = false;
    bool atExitRegistered = false;
};
SavedTerminal saved;

constexpr std::array<int, 5> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
std::array<struct sigaction, kFatalSignals.size()> previousActions{};

void restoreTerminal() {
    if (saved.active) {
        ::tcsetattr(saved.fd, TCSAFLUSH, &saved.mode);
        saved.active = false;
    }
}

void onFatalSignal(int signal) {
    if (saved.active) // tcsetattr is safe in a signal handler
        ::tcsetattr(saved.fd, TCSAFLUSH, &saved.mode);
    // A handler installed before (the screen's, which leaves the alternate
    // screen) does its part and ends the program.
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        const auto previous = previousActions[i].sa_handler;
        if (kFatalSignals[i] == signal && previous != SIG_DFL && previous != SIG_IGN &&
            previous != nullptr) {
            ::sigaction(signal, &previousActions[i], nullptr);
            previous(signal);
            return;
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
}

void removeSignalHandlers() {
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

} // namespace

TerminalKeyboard::~TerminalKeyboard() {
    if (raw_) {
        restoreTerminal();
        removeSignalHandlers();
    }
}

void TerminalKeyboard::enterRawMode() {
    if (raw_ || saved.active)
        return;
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0)
        return;
    saved.fd = fd_;
    saved.mode = mode;
    // Input only: output keeps its processing so that "\n" still ends a line.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP | BRKINT);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &mode) != 0)
        return;
    saved.active = true;
    raw_ = true;
    if (!saved.atExitRegistered) {
        std::atexit(restoreTerminal);
        saved.atExitRegistered = true;
    }
    installSignalHandlers();
}

platform::KeyWord TerminalKeyboard::readKey() {
    enterRawMode();
    if (auto key = source_.take(true))
        return *key;
    return guard_.hit(); // the terminal went away
}

bool TerminalKeyboard::keyAvailable() {
    enterRawMode();
    return source_.available() || source_.ended();
}

void TerminalKeyboard::flush() {
    source_.discard();
    ::tcflush(fd_, TCIFLUSH);
}

} // namespace common
