// The SDR description file: identification block, repository header, then
// the records between "(" and ")".
#include "sdr/sdr_parser.h"

#include "input/hex_parse.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace pellam {
namespace {

constexpr std::uint8_t kOemRecordType = 0xC0;
// Longest quoted text in the data of a standard record and of an OEM record.
constexpr std::size_t kMaxRecordText = 22;
constexpr std::size_t kMaxOemText = 56;
constexpr std::size_t kMaxLengthDigits = 4;

// One record as it is being read.
struct RecordDraft {
    SdrRecord record;
    std::vector<std::string> tags;
    bool endsInPlainC0 = false; // the last data token was the bare text C0
};

bool isPlainC0(const TokenTbl& token) {
    return token.cls == TokenClass::HexNumber && token.text.size() == 2 &&
           std::toupper(static_cast<unsigned char>(token.text[0])) == 'C' && token.text[1] == '0';
}

// Quoted text in the data: a standard record takes it only as exactly the
// bytes still missing (a sensor's ID string at the end of the record); an
// OEM record anywhere, as long as it stays inside the record.
bool textFits(std::size_t length, std::size_t missing, bool oem) {
    if (oem)
        return length <= kMaxOemText && length <= missing;
    return length == missing && length <= kMaxRecordText;
}

ErrorCode readType(TokenReader& tokens, RecordDraft& draft) {
    const TokenTbl value = tokens.read();
    if (!isHexToken(value.cls) || hexByte(value.text, draft.record.type) != ErrorCode::kSuccess)
        return ErrorCode::kHexAfterSdrType;
    return ErrorCode::kSuccess;
}

// Zero or more _SDR_TAG 'text'; the record keeps the last one (cut to 32
// characters), selection looks at all of them.
ErrorCode readTags(TokenReader& tokens, RecordDraft& draft) {
    while (tokens.peek().cls == TokenClass::SdrTag) {
        tokens.read();
        const TokenTbl text = tokens.read();
        if (text.cls != TokenClass::QuotedText)
            return ErrorCode::kTextAfterSdrTag;
        draft.tags.push_back(text.text.substr(0, SdrRecord::kMaxTagLength));
        draft.record.tag = draft.tags.back();
    }
    return ErrorCode::kSuccess;
}

ErrorCode readLength(TokenReader& tokens, RecordDraft& draft) {
    if (tokens.read().cls != TokenClass::RecLen)
        return ErrorCode::kRecLenAfterSdrTag;
    const TokenTbl value = tokens.read();
    const auto length = isHexToken(value.cls) && value.text.size() <= kMaxLengthDigits
                            ? parseHexWord(value.text)
                            : std::nullopt;
    if (!length)
        return ErrorCode::kHexAfterRecLen;
    if (*length > SdrRecord::kMaxBodyLength)
        return ErrorCode::kSdrRecordLength;
    draft.record.recordLength = *length;
    return ErrorCode::kSuccess;
}

// Data tokens until the record holds _REC_LEN bytes. A token that would
// carry the record past its length is refused like any other bad token.
ErrorCode readData(TokenReader& tokens, RecordDraft& draft) {
    SdrRecord& record = draft.record;
    const bool oem = record.type == kOemRecordType;
    std::size_t have = 0;
    while (have < record.recordLength) {
        const TokenTbl token = tokens.read();
        const std::size_t missing = record.recordLength - have;
        const auto at = record.bytes.begin() + static_cast<std::ptrdiff_t>(have);
        if (isHexToken(token.cls)) {
            const std::size_t count = token.text.size() / 2;
            if (token.text.size() % 2 != 0 || count > missing ||
                hexBytes(token.text, std::span(at, count)) != ErrorCode::kSuccess)
                return ErrorCode::kInvalidRecordData;
            have += count;
            draft.endsInPlainC0 = isPlainC0(token);
        } else if (token.cls == TokenClass::QuotedText &&
                   textFits(token.text.size(), missing, oem)) {
            std::copy(token.text.begin(), token.text.end(), at);
            have += token.text.size();
            draft.endsInPlainC0 = false;
        } else {
            return ErrorCode::kInvalidRecordData;
        }
    }
    return ErrorCode::kSuccess;
}

ErrorCode readRecord(TokenReader& tokens, RecordDraft& draft) {
    for (const auto step : {readType, readTags, readLength, readData}) {
        if (const ErrorCode code = step(tokens, draft); code != ErrorCode::kSuccess)
            return code;
    }
    // A record ending in the bare byte C0 swallows the token after it.
    if (draft.endsInPlainC0 && tokens.peek().cls != TokenClass::RightParen)
        tokens.read();
    return ErrorCode::kSuccess;
}

// Records until ")"; anything between records that is not _SDR_TYPE is
// passed over. A file that ends before ")" is refused: its record list may
// be cut short.
SdrParseResult readRecords(TokenReader& tokens, std::span<const std::string> names,
                           SdrRecordList& records) {
    SdrParseResult result;
    for (;;) {
        const TokenTbl token = tokens.read();
        if (token.cls == TokenClass::RightParen)
            return result;
        if (token.cls == TokenClass::Empty) {
            result.code = ErrorCode::kParsingSdrFile;
            return result;
        }
        if (token.cls != TokenClass::SdrType)
            continue;
        ++result.recordNumber;
        RecordDraft draft;
        if (const ErrorCode code = readRecord(tokens, draft); code != ErrorCode::kSuccess) {
            result.recordError = code;
            result.code = ErrorCode::kParsingSdrFile;
            return result;
        }
        if (recordSelected(draft.tags, names))
            records.push_back(draft.record);
    }
}

} // namespace

SdrParseResult parseSdrDescription(TokenReader& tokens, RunContext& run,
                                   std::span<const std::string> names, SdrRecordList& records,
                                   RepositoryHeader& header) {
    SdrParseResult result;
    FlInfo info;
    result.code = readIdentificationBlock(tokens, info, run.errors);
    applyFileFormat(run, info);
    if (result.code != ErrorCode::kSuccess)
        return result;
    if (tokens.read().cls != TokenClass::Sdr)
        result.code = ErrorCode::kExpectedTableTag;
    else if (tokens.read().cls != TokenClass::LeftParen)
        result.code = ErrorCode::kExpectedLeftParen;
    else
        result.code = readRepositoryHeader(tokens, HeaderFields::Full, "IMBDEVICE", header);
    if (result.code != ErrorCode::kSuccess)
        return result;
    return readRecords(tokens, names, records);
}

} // namespace pellam
