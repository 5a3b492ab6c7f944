/*
 * Tells whether the stdio stream is an interactive terminal.
 */
#include "core/output_sink.h"

#include <unistd.h>

namespace pellam {

bool StdioSink::terminal() const {
    return ::isatty(::fileno(stream_)) == 1;
}

} // namespace pellam
