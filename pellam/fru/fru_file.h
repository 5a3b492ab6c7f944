#pragma once

#include "core/prg_error.h"
#include "fru/fru_image.h"
#include "fru/fru_target.h"
#include "input/token_reader.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

class LibFunct;
class RunContext;

// The FRU description file: a header read as tokens (identification block,
// "_FRU (", the addressing block), then the area sections found by a word
// scanner (_SEE_COMMON, _SEE_INTERNAL, _SEE_CHASSIS, _SEE_BOARD,
// _SEE_PRODUCT, _SEE_MULTIREC), each followed by the area's bytes.

// Parses the identification block and the addressing block into `target`
// (values read before a fault stay). 0 or the fault's code, not reported;
// kAlreadyReported when the identification block reported its own fault.
ErrorCode parseFruHeader(TokenReader& tokens, RunContext& run, FruTarget& target);

// Opens the target's file, parses its header into the target and closes the
// file. 0, or the fault's code, already reported (kFruOpenFailed when it
// cannot be opened).
ErrorCode ReadFruHeader(LibFunct& lib, FruTarget& target);

// The word scanner over a FRU description file held in memory. Words are
// separated by blanks, tabs and line ends; a word longer than the scanner's
// limit is split.
class FruFileScanner {
  public:
    // The longest word of the header tag check and of a section search.
    static constexpr std::size_t kHeaderWord = 81;
    static constexpr std::size_t kSectionWord = 256;

    explicit FruFileScanner(std::string text) : text_(std::move(text)) {}

    // Reads the file `name` (text mode) into `scanner`. 0, kFruOpenFailed when
    // it cannot be opened (not reported) or kAlreadyReported for a content
    // fault already reported.
    static ErrorCode open(LibFunct& lib, std::string_view name, FruFileScanner& scanner);

    void rewind() { at_ = 0; }
    std::size_t position() const { return at_; }

    // Looks for _LF_NAME, _LF_VERSION, _LF_FMT_VER, _IPMI_VERSION or
    // _SDR_VERSION, then from the start again for _FRU, _START_ADDR,
    // _DATA_LEN and _NVS_TYPE, each as the first word of its line (any
    // case). 0, or kInvalidFruFileHeader when the end comes first.
    ErrorCode CheckFruHeaderTags();

    // Finds the section `tag` from the current position and collects up to
    // `count` bytes into `buffer` (never more than it holds). The number of
    // bytes collected; 0 when the tag is not found. With a count of 0 the
    // rest of the tag's line is passed over.
    std::size_t ReadFruSection(std::string_view tag, std::size_t count,
                               std::span<std::uint8_t> buffer);

  private:
    // The next word of at most `limit` characters; empty at the end.
    std::string word(std::size_t limit);
    void skipLine();
    bool findTag(std::string_view tag, std::size_t limit);
    std::size_t quotedText(std::span<std::uint8_t> out);

    std::string text_;
    std::size_t at_ = 0;
};

// Loads the areas of `target`'s file into `image`: the header read again
// (kFruHeaderNotRetrieved when it fails, after its own report), the tag
// check (kInvalidFruFileHeader), the common header (kReadingRecord,
// kInvalidHeaderArea), the area lengths from the header's offsets and
// _DATA_LEN (refused with kInternalUseOverflow or kHeaderLengthMismatch
// before anything is read when they do not fit), the sections
// (kInvalidInternalUseArea, kInvalidChassisArea/kChassisLengthInFile,
// kInvalidBoardArea/kBoardLengthInFile, kInvalidProductArea,
// kInvalidMultiRecordArea, kParsingDescriptionFile) and the total
// (kHeaderLengthMismatch).
// 0 or the code, not reported (the MultiRecord parser reports its own).
ErrorCode LoadFruFileAreas(LibFunct& lib, const FruTarget& target, FruImage& image);

} // namespace pellam
