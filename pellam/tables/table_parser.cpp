#include "input/hex_parse.h"
#include "tables/table_record.h"

#include <algorithm>

namespace pellam {
namespace {

// The record lengths the mBMC's access table knows.
bool isAccessTableLength(std::uint16_t length) {
    return length == 5 || length == 6 || length == 8;
}

// A data token gives (digits / 2) bytes, first digits first. A token with an
// odd digit count, or one that carries more bytes than the record still
// lacks, is refused rather than cut: either would change the bytes written.
bool appendData(const TokenTbl& token, TableRecord& record) {
    if (!isHexToken(token.cls) || token.text.size() % 2 != 0)
        return false;
    const std::size_t count = token.text.size() / 2;
    if (count > record.length - record.data.size())
        return false;
    std::vector<std::uint8_t> bytes(count);
    if (hexBytes(token.text, bytes) != ErrorCode::kSuccess)
        return false;
    record.data.insert(record.data.end(), bytes.begin(), bytes.end());
    return true;
}

// One record: _REC_LEN and its length, an optional _SDR_TAG with its text,
// then the data. Returns 0 or the record's fault; kAlreadyReported stands for a token
// where a record should start, which has no message of its own.
ErrorCode readRecord(TokenReader& tokens, const TableFileKind& kind, TableRecord& record) {
    if (tokens.read().cls != TokenClass::RecLen)
        return ErrorCode::kAlreadyReported;
    const TokenTbl value = tokens.read();
    const std::optional<std::uint16_t> length =
        isHexToken(value.cls) ? parseHexWord(value.text) : std::nullopt;
    if (!length || !(kind.anyLength || isAccessTableLength(*length)))
        return ErrorCode::kTableRecordLength;
    record.length = *length;
    if (tokens.peek().cls == TokenClass::SdrTag) {
        tokens.read();
        const TokenTbl text = tokens.read();
        if (text.cls != TokenClass::QuotedText)
            return ErrorCode::kTextAfterSdrTag;
        record.tag = text.text.substr(0, TableRecord::kMaxTagLength);
    }
    while (record.data.size() < record.length)
        if (!appendData(tokens.read(), record))
            return ErrorCode::kInvalidRecordData;
    return ErrorCode::kSuccess;
}

} // namespace

ErrorCode parseTableFile(RunContext& run, TokenReader& tokens, const TableFileKind& kind,
                         FlInfo& identification, RepositoryHeader& storage,
                         TableRecordList& records) {
    const ErrorCode id = readIdentificationBlock(tokens, identification, run.errors);
    applyFileFormat(run, identification);
    if (id != ErrorCode::kSuccess)
        return id;
    if (tokens.read().cls != kind.tableTag)
        return ErrorCode::kExpectedTableTag;
    if (tokens.read().cls != TokenClass::LeftParen)
        return ErrorCode::kExpectedLeftParen;
    if (const ErrorCode header = readRepositoryHeader(tokens, kind.fields, kind.nvsType, storage);
        header != ErrorCode::kSuccess)
        return header;
    for (std::uint32_t ordinal = 1; tokens.peek().cls != TokenClass::RightParen; ++ordinal) {
        TableRecord record;
        if (const ErrorCode fault = readRecord(tokens, kind, record);
            fault != ErrorCode::kSuccess) {
            // The record's number says where; the parse failure follows.
            run.report(kind.recordError, ordinal);
            return kind.parseError;
        }
        records.push_back(std::move(record));
    }
    return ErrorCode::kSuccess;
}

TableRecordList selectTableRecords(TableRecordList records, std::span<const std::string> names) {
    std::erase_if(records, [&](const TableRecord& record) {
        if (!record.tag)
            return false;
        const std::array<std::string, 1> tags{*record.tag};
        return !recordSelected(tags, names);
    });
    return records;
}

ErrorCode loadTableFile(LibFunct& lib, std::string_view fileName, const TableFileKind& kind,
                        std::span<const std::string> names, FlInfo& identification,
                        RepositoryHeader& storage, TableRecordList& records) {
    RunContext& run = lib.run();
    FileRecord file;
    if (const ErrorCode opened = lib.openInput(fileName, file, OpenMode::Read);
        opened != ErrorCode::kSuccess)
        return run.report(opened == ErrorCode::kInputOpenFailed ? kind.openFailure : opened);
    TokenReader tokens(file);
    TableRecordList parsed;
    const ErrorCode parsedResult =
        parseTableFile(run, tokens, kind, identification, storage, parsed);
    file.close();
    if (parsedResult != ErrorCode::kSuccess)
        return run.report(parsedResult);
    records = selectTableRecords(std::move(parsed), names);
    return ErrorCode::kSuccess;
}

} // namespace pellam
