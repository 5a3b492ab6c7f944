#pragma once

#include "core/run_context.h"
#include "input/file_record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

// BIOS key words the console services act on (scan code << 8 | character).
namespace keys {
inline constexpr platform::KeyWord kEnter = 0x1C0D;
inline constexpr platform::KeyWord kEscape = 0x011B;
inline constexpr platform::KeyWord kBackspace = 0x0E08;
inline constexpr platform::KeyWord kCtrlC = 0x2E03;
inline constexpr platform::KeyWord kPercent = 0x0625;
} // namespace keys

// How the line editor ended.
enum class EditEnd : std::uint8_t { Enter, CtrlC, EndOfInput };

// Whether typed characters are shown (field values) or hidden (passwords).
enum class Echo : std::uint8_t { Clear, Masked };

// Paging state between blocks of displayed data.
enum class PageStatus : std::uint8_t { Stop = 0, NonStop = 1, More = 2 };

// Open modes of input and save files: "r" text, "rb" checked byte by byte,
// "w" text output.
enum class OpenMode : std::uint8_t { Read, ReadChecked, Write };

// Largest input file accepted, in bytes.
inline constexpr std::uint64_t kMaxInputFileSize = 1'048'576;
// Longest line of a checked input file, counting CR and LF.
inline constexpr std::size_t kMaxCheckedLineLength = 255;

// The utility services shared by every part of the program: console output
// with the run log, the line editor and prompts, paging, run-log dumps and
// input-file opening.
class LibFunct {
  public:
    explicit LibFunct(RunContext& run) : run_(run) {}

    RunContext& run() { return run_; }
    // How the last line edit of a value entry ended (end of piped input
    // gives an accepted entry that callers asking again must not repeat).
    EditEnd lastEditEnd() const { return lastEditEnd_; }
    // A line entry or a Y/N question met the end of piped input.
    bool inputEnded() const { return inputEnded_; }

    // Prints on standard output, flushes and copies the text to the run log.
    // A failed run-log write is reported (kRunLogWriteFailed) and returned.
    ErrorCode say(std::string_view text);
    // Console only, flushed.
    void print(std::string_view text);
    // A progress step ending in a carriage return, or a wipe ("\r   \r"). On
    // a terminal the text as it is; into a file or pipe the step as one line
    // without its carriage returns and trailing blanks, a wipe not at all;
    // nothing with --quiet. With `logged` the text as it is also goes to the
    // run log (a failed write is reported and returned).
    ErrorCode progress(std::string_view text, bool logged = false);
    // Ends a run of steps: the line feed after the last step on a terminal.
    void progressEnd();

    // One-line editor: `text` holds the initial text and receives the result.
    EditEnd editLine(std::string& text, std::size_t maxLength, std::string_view label,
                     Echo echo = Echo::Clear);
    // Y or N (upper case) in `answer` and 0, or kAlreadyReported when abandoned (Ctrl-C or
    // the end of piped input).
    ErrorCode askYesNo(std::string_view label, char& answer);
    // Value entry with "Confirm Field String"; 0 with `value` set, or kAlreadyReported.
    // `check` (when given) names the warning an answer is refused with before
    // it is confirmed, or gives 0 to let it through.
    using AnswerCheck = std::function<ErrorCode(std::string_view)>;
    ErrorCode enterConfirmedValue(std::string_view label, std::string_view defaultText,
                                  std::size_t maxLength, std::string& value,
                                  const AnswerCheck& check = {});
    // Value entry without confirmation; 0, or kAlreadyReported when the input ended while
    // the entry was being refused.
    ErrorCode enterValue(std::string_view label, std::string_view defaultText,
                         std::size_t maxLength, std::string& value, Echo echo = Echo::Clear);
    // The paging question between blocks; asks only in the More state.
    PageStatus page(PageStatus status);

    // Hex dumps into the run log only.
    void dump(std::string_view title, std::span<const std::uint8_t> bytes);
    void dump(std::span<const std::uint8_t> bytes);
    void recordDump(std::span<const std::uint8_t, 64> record, std::string_view caption);

    // Opens an input file (or a save file in mode Write) and checks it.
    ErrorCode openInput(std::string_view name, FileRecord& record, OpenMode mode);

    // 1 to 4 hex digits (empty gives 0); anything else reports kInvalidHexLength
    // and gives 0.
    std::uint16_t hexWord(std::string_view text);

  private:
    EditEnd lastEditEnd_ = EditEnd::Enter;
    bool inputEnded_ = false;
    void writeDumpLines(std::span<const std::uint8_t> bytes);
    bool writeRunLog(std::string_view text);
    void bell();
    static bool applyEditKey(std::string& text, platform::KeyWord key, std::size_t maxLength);
    ErrorCode checkContent(platform::DosFile& file);
    ErrorCode entryLoop(std::string_view label, std::string_view defaultText, std::size_t maxLength,
                        std::string& value, Echo echo, bool confirm, const AnswerCheck& check = {});

    RunContext& run_;
};

// Where an input file is found: the name itself (the current directory, or
// the drive and directory it names), else the first PATH directory holding
// it. PATH may list DOS directories separated by ';' or host directories
// separated by ':' (a host directory is read as a path on the current drive).
std::optional<std::string> findInputFile(platform::Dos& dos, const platform::Environment& env,
                                         std::string_view name);

// The text itself, or an empty text when it holds a character below 20h or
// above 7Fh (keeps control characters off the screen).
std::string cleanText(std::string_view text);

} // namespace pellam
