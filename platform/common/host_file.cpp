/*
 * Implements HostFile over a C stdio stream, translating line ends and Ctrl-Z in text mode. Every
 * read passes through next(), and both next() and write() call turnTo first so the stream gets the
 * positioning call it needs when switching between reading and writing. Write failures are
 * recorded in failed_, which later write, sync and close calls keep reporting.
 */
#include "common/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

constexpr int kCtrlZ = 0x1A;

} // namespace

HostFile::HostFile(std::FILE* file, platform::Translation translation)
    : file_(file), text_(translation == platform::Translation::Text) {}

HostFile::~HostFile() {
    close();
}

// fseek by 0 from SEEK_CUR moves nowhere but is the positioning call C requires between input and
// output on one stream; after seek() the direction is None, so no extra call is made.
void HostFile::turnTo(Direction direction) {
    if (direction_ != Direction::None && direction_ != direction)
        std::fseek(file_, 0, SEEK_CUR);
    direction_ = direction;
}

int HostFile::next() {
    if (file_ == nullptr || textEnded_)
        return EOF;
    turnTo(Direction::Reading);
    int ch = std::getc(file_);
    if (!text_ || ch == EOF)
        return ch;
    // textEnded_ keeps every later read at EOF until seek() clears it.
    if (ch == kCtrlZ) {
        textEnded_ = true;
        return EOF;
    }
    // For example, bytes 'a' CR LF read as 'a' LF. A CR followed by another byte pushes that byte
    // back for the next call, and a CR at the end of the file is returned as it is.
    if (ch == '\r') {
        int after = std::getc(file_);
        if (after == '\n')
            return '\n';
        if (after != EOF)
            std::ungetc(after, file_);
    }
    return ch;
}

std::size_t HostFile::read(std::span<std::uint8_t> out) {
    std::size_t count = 0;
    while (count < out.size()) {
        int ch = next();
        if (ch == EOF)
            break;
        out[count++] = static_cast<std::uint8_t>(ch);
    }
    return count;
}

bool HostFile::readLine(std::string& line) {
    line.clear();
    int ch = next();
    if (ch == EOF)
        return false;
    // The LF is dropped, and a last line without LF still counts; false comes only when nothing
    // was left to read.
    while (ch != EOF && ch != '\n') {
        line.push_back(static_cast<char>(ch));
        ch = next();
    }
    return true;
}

bool HostFile::write(std::span<const std::uint8_t> bytes) {
    if (file_ == nullptr)
        return false;
    turnTo(Direction::Writing);
    for (std::uint8_t byte : bytes) {
        // In text mode, "a\n" becomes three bytes on disk. failed_ is never cleared, so one failed
        // byte makes every later write, sync and close return false.
        if (text_ && byte == '\n' && std::putc('\r', file_) == EOF)
            failed_ = true;
        if (std::putc(byte, file_) == EOF)
            failed_ = true;
    }
    // Surface errors of the buffered writes as soon as the buffer goes out.
    if (std::ferror(file_))
        failed_ = true;
    return !failed_;
}

bool HostFile::seek(std::uint64_t offset) {
    if (file_ == nullptr)
        return false;
    // Clearing textEnded_ lets reading go on past a Ctrl-Z; the offset counts raw bytes, not
    // translated ones.
    textEnded_ = false;
    direction_ = Direction::None;
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::uint64_t HostFile::size() {
    if (file_ == nullptr)
        return 0;
    // The flush puts buffered writes into the size that fstat reports; 0 means either an empty
    // file or a failure.
    std::fflush(file_);
    struct stat info {};
    if (fstat(fileno(file_), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool HostFile::sync() {
    if (file_ == nullptr || failed_)
        return false;
    // fflush moves the stdio buffer to the kernel, then fsync moves it to storage.
    return std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
}

bool HostFile::close() {
    if (file_ == nullptr)
        return !failed_;
    bool ok = std::fclose(file_) == 0 && !failed_;
    // With file_ null, the destructor's close and any later call do nothing.
    file_ = nullptr;
    return ok;
}

} // namespace common
