/*
 * Turns SIGWINCH into bytes on a non-blocking pipe so a poll loop can wait for terminal resizes
 * together with input. Enable once, poll the read end, then drain it after each wake.
 */
#include "common/resize_notice.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace common {
namespace {

std::array<int, 2> noticePipe = {-1, -1};

void onResize(int) {
    // The handler saves and restores errno so that its write cannot change errno for the
    // interrupted code.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(noticePipe[1], &byte, 1); // a full pipe already holds a notice
    errno = saved;
}

} // namespace

int enableResizeNotices() {
    // A second call returns the same pipe without installing the handler again.
    if (noticePipe[0] >= 0)
        return noticePipe[0];
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return -1;
    noticePipe = {fds[0], fds[1]};
    struct sigaction action {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, nullptr);
    return noticePipe[0];
}

int resizeNoticeFd() {
    return noticePipe[0];
}

void drainResizeNotices() {
    std::array<char, 64> bytes{};
    while (noticePipe[0] >= 0 && ::read(noticePipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

} // namespace common
