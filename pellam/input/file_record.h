#pragma once

#include "platform/dos.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

// One open input file and the reader's place in it.
class FileRecord {
  public:
    // A line holds at most this many characters (the line feed included).
    static constexpr std::size_t kMaxLine = 255;

    FileRecord() = default;
    FileRecord(FileRecord&&) = default;
    FileRecord& operator=(FileRecord&&) = default;

    bool isOpen() const { return file_ != nullptr; }
    platform::DosFile* file() { return file_.get(); }
    void attach(std::unique_ptr<platform::DosFile> file);
    // Closes the file; false when buffered output could not be written.
    bool close();
    // Back to the start of the file with no line, no cursor and count 0.
    bool rewind();

    // Reads the next line, up to kMaxLine characters and including its line
    // feed (a longer line comes in pieces). False at the end of the file, and
    // the line is then empty. Counts the line.
    bool readLine();
    // True when no byte is left to read.
    bool atEnd();

    std::string line;                  // the current line
    std::optional<std::size_t> cursor; // position in `line`, none before the first line
    std::uint32_t lineCount = 0;       // lines read so far

  private:
    bool fill();

    std::unique_ptr<platform::DosFile> file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t bufferPos_ = 0;
    bool endOfFile_ = false;
};

} // namespace pellam
