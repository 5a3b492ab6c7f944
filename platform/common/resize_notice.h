#pragma once

// Terminal size changes (SIGWINCH) as something a key wait can watch: a
// pipe that the signal handler writes one byte to. Only a full-screen
// program asks for it (the curses screen, when it starts); until then no
// handler is installed and key sources see no resize.
namespace common {

// Installs the handler (once) and returns the pipe's reading end; -1 when
// the pipe cannot be made.
int enableResizeNotices();

// The reading end, or -1 while resize notices are off.
int resizeNoticeFd();

// Empties the pipe: every change since the last call becomes one notice.
void drainResizeNotices();

} // namespace common
