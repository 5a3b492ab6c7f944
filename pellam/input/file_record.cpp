/*
 * Buffered line reading over a DosFile. fill refills a 4096-byte buffer once it has been used up,
 * and readLine takes bytes from it up to a line feed or kMaxLine characters. attach and rewind
 * reset every piece of reading state, so a reused FileRecord starts again at line count 0.
 */
#include "input/file_record.h"

namespace pellam {
namespace {
constexpr std::size_t kChunk = 4096;
} // namespace

void FileRecord::attach(std::unique_ptr<platform::DosFile> file) {
    file_ = std::move(file);
    buffer_.clear();
    bufferPos_ = 0;
    endOfFile_ = false;
    line.clear();
    cursor.reset();
    lineCount = 0;
}

bool FileRecord::close() {
    if (!file_)
        return true;
    const bool ok = file_->close();
    file_.reset();
    return ok;
}

bool FileRecord::rewind() {
    if (!file_)
        return false;
    const bool ok = file_->seek(0);
    // The same file is attached again to clear the buffer, end flag, line, cursor and count. This
    // happens even when the seek failed, whose result is still returned.
    auto file = std::move(file_);
    attach(std::move(file));
    return ok;
}

// True when a byte is ready at bufferPos_. A read of 0 bytes sets endOfFile_, so later calls do
// not read again.
bool FileRecord::fill() {
    if (bufferPos_ < buffer_.size())
        return true;
    if (endOfFile_ || !file_)
        return false;
    buffer_.resize(kChunk);
    const std::size_t got = file_->read(buffer_);
    buffer_.resize(got);
    bufferPos_ = 0;
    if (got == 0)
        endOfFile_ = true;
    return got != 0;
}

bool FileRecord::atEnd() {
    return !fill();
}

bool FileRecord::readLine() {
    line.clear();
    // The cap splits long lines: a 300-character line comes back as 255 characters, then 45.
    while (line.size() < kMaxLine && fill()) {
        const char c = static_cast<char>(buffer_[bufferPos_++]);
        line.push_back(c);
        if (c == '\n')
            break;
    }
    // The line is empty only when no byte was left at all, and such a call is not counted.
    if (line.empty())
        return false;
    ++lineCount;
    return true;
}

} // namespace pellam
