// The FRU description file's area sections: the word scanner, the tag
// check and the sections loaded into an image.
#include "console/lib_funct.h"
#include "core/text_case.h"
#include "fru/fru_file.h"
#include "input/hex_parse.h"

#include <algorithm>
#include <vector>

namespace pellam {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An empty word never counts as hex.
bool allHexDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return hexDigitValue(c); });
}

// The area lengths the common header's offsets and _DATA_LEN give; negative
// when the offsets are out of order.
struct AreaLengths {
    long internalUse = 0;
    long chassis = 0;
    long board = 0;
    long product = 0;
    long multiRecord = 0;
    long header = 0;

    long total() const { return header + internalUse + chassis + board + product + multiRecord; }
};

// Each present area runs from its own offset up to the next present area, computed backwards from
// the end. Example: dataLen 256 with offsets 1, 2 and 4 (8, 16 and 32 bytes) for internal use,
// chassis and board gives board 256-32=224, chassis 256-16-224=16, internal use 256-8-16-224=8,
// and a header of the remaining 8. Offsets out of order make a length negative.
AreaLengths areaLengths(const std::array<std::uint8_t, fru_header::kSize>& header, long dataLen) {
    const auto offset = [&](std::size_t slot) { return static_cast<long>(header[slot]) * 8; };
    const auto present = [&](std::size_t slot) { return header[slot] != 0; };
    AreaLengths l;
    if (present(fru_header::kMultiRecord))
        l.multiRecord = dataLen - offset(fru_header::kMultiRecord);
    if (present(fru_header::kProduct))
        l.product = dataLen - offset(fru_header::kProduct) - l.multiRecord;
    if (present(fru_header::kBoard))
        l.board = dataLen - offset(fru_header::kBoard) - l.product - l.multiRecord;
    if (present(fru_header::kChassis))
        l.chassis = dataLen - offset(fru_header::kChassis) - l.board - l.product - l.multiRecord;
    if (present(fru_header::kInternalUse))
        l.internalUse = dataLen - offset(fru_header::kInternalUse) - l.chassis - l.board -
                        l.product - l.multiRecord;
    l.header = dataLen - l.internalUse - l.chassis - l.board - l.product - l.multiRecord;
    return l;
}

// Lengths that do not fit the image are refused before any section is read.
ErrorCode checkLengths(const AreaLengths& l) {
    // Internal use must fit the 2048-byte buffer, and each information area must fit its 256-byte
    // raw array. The MultiRecord length is only checked for sign, because it is read into a buffer
    // sized to it.
    if (l.internalUse < 0 || l.internalUse > static_cast<long>(FruImage::kInternalUseSize))
        return ErrorCode::kInternalUseOverflow;
    for (const long length : {l.chassis, l.board, l.product, l.multiRecord}) {
        if (length < 0)
            return ErrorCode::kHeaderLengthMismatch;
    }
    for (const long length : {l.chassis, l.board, l.product}) {
        if (length > static_cast<long>(InfoArea::kRawSize))
            return ErrorCode::kHeaderLengthMismatch;
    }
    // The header's length is kept in one byte: a first area 256 or more
    // bytes into the device does not fit.
    if (l.header < 0 || l.header > 0xFF)
        return ErrorCode::kHeaderLengthMismatch;
    return ErrorCode::kSuccess;
}

struct InfoSection {
    std::string_view tag;
    InfoAreaKind kind;
    ErrorCode invalid;
    ErrorCode length;
};

ErrorCode loadInfoArea(FruFileScanner& scanner, const InfoSection& section, long length,
                       FruImage& image, bool newFormat) {
    // A zero length means the area is absent. The area is not reset and keeps whatever the image
    // already held.
    if (length == 0)
        return ErrorCode::kSuccess;
    InfoArea& area = image.area(section.kind);
    area = InfoArea(section.kind);
    const std::size_t count = static_cast<std::size_t>(length);
    const std::size_t got = scanner.ReadFruSection(section.tag, count, area.raw);
    // The derived length must equal the area's own length byte times 8; for example, a board
    // length of 64 needs raw[1] to be 8. A missing tag, or a tag with no bytes after it, gives 0
    // and the same fault.
    if (got == 0 || count != area.raw[1] * kAreaUnit)
        return section.invalid;
    if (!extractAreaFields(area, count, newFormat))
        return section.length;
    // The last byte is kept as the checksum; it is not verified here.
    area.checksum = area.raw[count - 1];
    image.areaLength(section.kind) = static_cast<std::uint16_t>(count);
    return ErrorCode::kSuccess;
}

ErrorCode loadSections(LibFunct& lib, FruFileScanner& scanner, long dataLen, FruImage& image) {
    RunContext& run = lib.run();
    const bool newFormat = run.bmc.newFormat;
    // The tag check leaves the cursor just past _NVS_TYPE, so the _SEE_COMMON search first
    // continues from there. Only when that search falls short is the file rewound and searched
    // once more.
    if (scanner.CheckFruHeaderTags() != ErrorCode::kSuccess)
        return ErrorCode::kInvalidFruFileHeader;
    auto& header = image.header;
    if (scanner.ReadFruSection("_SEE_COMMON", header.size(), header) < header.size()) {
        scanner.rewind();
        if (scanner.ReadFruSection("_SEE_COMMON", header.size(), header) < header.size())
            return ErrorCode::kReadingRecord;
    }
    if (!sumsToZero(header))
        return ErrorCode::kInvalidHeaderArea;
    const AreaLengths lengths = areaLengths(header, dataLen);
    if (const ErrorCode code = checkLengths(lengths); code != ErrorCode::kSuccess)
        return code;
    image.headerLength = static_cast<std::uint8_t>(lengths.header);
    // Internal use is searched from the start of the file. The information sections are then
    // searched onward without rewinding, so they must appear in chassis, board, product order.
    if (lengths.internalUse > 0) {
        scanner.rewind();
        const auto count = static_cast<std::size_t>(lengths.internalUse);
        if (scanner.ReadFruSection("_SEE_INTERNAL", count, image.internalUse) < count)
            return ErrorCode::kInvalidInternalUseArea;
        image.internalUseLength = static_cast<std::uint16_t>(count);
    }
    static constexpr std::array<InfoSection, 3> kSections = {{
        {"_SEE_CHASSIS", InfoAreaKind::Chassis, ErrorCode::kInvalidChassisArea,
         ErrorCode::kChassisLengthInFile},
        {"_SEE_BOARD", InfoAreaKind::Board, ErrorCode::kInvalidBoardArea,
         ErrorCode::kBoardLengthInFile},
        {"_SEE_PRODUCT", InfoAreaKind::Product, ErrorCode::kInvalidProductArea,
         ErrorCode::kInvalidProductArea},
    }};
    for (const auto& [section, length] :
         {std::pair{kSections[0], lengths.chassis}, std::pair{kSections[1], lengths.board},
          std::pair{kSections[2], lengths.product}}) {
        if (const ErrorCode code = loadInfoArea(scanner, section, length, image, newFormat);
            code != ErrorCode::kSuccess)
            return code;
    }
    image.multiRecords.clear();
    if (lengths.multiRecord > 0) {
        std::vector<std::uint8_t> work(static_cast<std::size_t>(lengths.multiRecord));
        if (scanner.ReadFruSection("_SEE_MULTIREC", work.size(), work) < work.size())
            return ErrorCode::kInvalidMultiRecordArea;
        // The MultiRecord parser reports its own faults, so its code is replaced here.
        if (image.multiRecords.parse(work, newFormat, run.out, run.errors) != ErrorCode::kSuccess)
            return ErrorCode::kParsingDescriptionFile;
        image.multiRecordLength = static_cast<std::uint16_t>(work.size());
    }
    if (lengths.total() != dataLen)
        return ErrorCode::kHeaderLengthMismatch;
    image.totalLength = static_cast<std::uint16_t>(dataLen);
    return ErrorCode::kSuccess;
}

} // namespace

// Only kInputOpenFailed becomes kFruOpenFailed. The lines read are joined into one text, and it
// replaces the scanner's text with the cursor at 0.
ErrorCode FruFileScanner::open(LibFunct& lib, std::string_view name, FruFileScanner& scanner) {
    FileRecord file;
    const ErrorCode opened = lib.openInput(name, file, OpenMode::Read);
    if (opened != ErrorCode::kSuccess)
        return opened == ErrorCode::kInputOpenFailed ? ErrorCode::kFruOpenFailed : opened;
    std::string text;
    while (file.readLine())
        text += file.line;
    file.close();
    scanner = FruFileScanner(std::move(text));
    return ErrorCode::kSuccess;
}

// Blanks before the word are skipped. A run longer than `limit` is cut, and the rest comes back as
// the next word: with a limit of 81, a 100-character run gives 81 and then 19 characters.
std::string FruFileScanner::word(std::size_t limit) {
    while (at_ < text_.size() && isBlank(text_[at_]))
        ++at_;
    const std::size_t start = at_;
    while (at_ < text_.size() && !isBlank(text_[at_]) && at_ - start < limit)
        ++at_;
    return text_.substr(start, at_ - start);
}

void FruFileScanner::skipLine() {
    // After a word the cursor stands on the blank that ended it, so this passes over the rest of
    // that same line.
    const std::size_t end = text_.find('\n', at_);
    at_ = end == std::string::npos ? text_.size() : end + 1;
}

bool FruFileScanner::findTag(std::string_view tag, std::size_t limit) {
    // Only the first word of each line is compared, without regard to case, and a line that does
    // not match is passed over whole. On a match the cursor stands just after the tag.
    for (;;) {
        const std::string found = word(limit);
        if (found.empty())
            return false;
        if (equalsIgnoringCase(found, tag))
            return true;
        skipLine();
    }
}

ErrorCode FruFileScanner::CheckFruHeaderTags() {
    // Each tag is searched for after the previous one, so the three must come in this order. The
    // second pass also demands order.
    rewind();
    for (const std::string_view tag : {"_LF_NAME", "_LF_VERSION", "_LF_FMT_VER"}) {
        if (!findTag(tag, kHeaderWord))
            return ErrorCode::kInvalidFruFileHeader;
    }
    for (;;) {
        const std::string found = word(kHeaderWord);
        if (found.empty())
            return ErrorCode::kInvalidFruFileHeader;
        if (equalsIgnoringCase(found, "_IPMI_VERSION") || equalsIgnoringCase(found, "_SDR_VERSION"))
            break;
        skipLine();
    }
    rewind();
    for (const std::string_view tag : {"_FRU", "_START_ADDR", "_DATA_LEN", "_NVS_TYPE"}) {
        if (!findTag(tag, kHeaderWord))
            return ErrorCode::kInvalidFruFileHeader;
    }
    return ErrorCode::kSuccess;
}

// Every character up to the closing quote is one byte, line ends included;
// "//" passes over the rest of its line. The cursor stands after the
// opening quote.
std::size_t FruFileScanner::quotedText(std::span<std::uint8_t> out) {
    // A quote ends the text and is consumed. Carriage returns are dropped, so a CRLF line end
    // gives one byte. When `out` fills first, the cursor stays inside the text.
    std::size_t n = 0;
    while (at_ < text_.size() && n < out.size()) {
        const char c = text_[at_];
        if (c == '\'') {
            ++at_;
            return n;
        }
        if (text_.compare(at_, 2, "//") == 0) {
            skipLine();
            continue;
        }
        ++at_;
        if (c != '\r')
            out[n++] = static_cast<std::uint8_t>(c);
    }
    return n;
}

std::size_t FruFileScanner::ReadFruSection(std::string_view tag, std::size_t count,
                                           std::span<std::uint8_t> buffer) {
    if (!findTag(tag, kSectionWord))
        return 0;
    if (count == 0) {
        skipLine();
        return 0;
    }
    // For example, a count of 300 into a 256-byte area buffer collects at most 256 bytes.
    const std::span<std::uint8_t> out = buffer.first(std::min(count, buffer.size()));
    std::size_t n = 0;
    while (n < out.size()) {
        const std::size_t start = at_;
        const std::string found = word(kSectionWord);
        if (found.empty())
            break;
        if (allHexDigits(found)) {
            // Digits are taken two at a time, so "0A1B" gives 0Ah and 1Bh. If the buffer fills in
            // mid-word, the rest of that word is lost, because the cursor is already past it.
            for (std::size_t i = 0; i < found.size() && n < out.size(); i += 2) {
                std::uint8_t byte = 0;
                hexByte(std::string_view(found).substr(i, 2), byte);
                out[n++] = byte;
            }
        } else if (found.starts_with("//")) {
            skipLine();
        } else if (found.front() == '#') {
            continue;
        } else if (found.front() == '\'') {
            // `start` stands before the blanks that word() skipped, so the cursor walks forward to
            // the opening quote and then steps past it.
            at_ = start;
            while (text_[at_] != '\'')
                ++at_;
            ++at_;
            n += quotedText(out.subspan(n));
        } else {
            at_ = start; // left for the next search
            break;
        }
    }
    return n;
}

ErrorCode LoadFruFileAreas(LibFunct& lib, const FruTarget& target, FruImage& image) {
    // The header is parsed into a default target that carries only the file name, so the caller's
    // target is not changed. Any header fault is reported inside ReadFruHeader and becomes
    // kFruHeaderNotRetrieved here.
    FruTarget scratch = defaultFruTarget(lib.run());
    scratch.fileName = target.fileName;
    if (ReadFruHeader(lib, scratch) != ErrorCode::kSuccess)
        return ErrorCode::kFruHeaderNotRetrieved;
    // The two _DATA_LEN bytes are big-endian: 01h followed by 00h gives 256.
    const long dataLen = scratch.dataLength[0] << 8 | scratch.dataLength[1];
    FruFileScanner scanner("");
    // The file is opened a second time and read whole into memory for the section scanner.
    if (const ErrorCode opened = FruFileScanner::open(lib, target.fileName, scanner);
        opened != ErrorCode::kSuccess)
        return opened;
    return loadSections(lib, scanner, dataLen, image);
}

} // namespace pellam
