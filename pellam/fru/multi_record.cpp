/*
 * Checks, parses and serializes MultiRecord lists. parse walks a byte span record by record. For
 * each record it copies the 5-byte header and as many data bytes as the length byte calls for,
 * runs the record's checksum check, and stops at the end-of-list record; any failure empties the
 * list. serialize and serialized write the records back to back. copyFrom sends another list
 * through those bytes and parse again, so the copy is rechecked under the format it is given.
 */
#include "fru/multi_record.h"

#include "fru/field_codec.h"

#include <algorithm>

namespace pellam {
namespace {

// Used when the bytes left are fewer than a header, or fewer than the header plus the data length
// its length byte gives.
void printTooLarge(OutputSink& out) {
    out.write("** Size of Record exceeds the size of MULTIREC buffer.\n");
    out.write("** Check that the _DATA_LEN value in FRU File is correct.\n");
    out.flush();
}

} // namespace

bool MultiRecordArea::check() const {
    // sumsToZero covers the header checksum, byte 4. The record checksum in byte 3 is checked
    // below against the data.
    if (!sumsToZero(header))
        return false;
    if (data.empty())
        return header[3] == 0x00;
    // The sum starts from the record checksum byte, so data 01h 02h with checksum FDh gives FDh +
    // 01h + 02h = 100h, which wraps to 0 and passes.
    std::uint8_t sum = header[3];
    for (const std::uint8_t byte : data)
        sum = static_cast<std::uint8_t>(sum + byte);
    return sum == 0;
}

ErrorCode CMultiRecordAreaList::parse(std::span<const std::uint8_t> bytes, bool newFormat,
                                      OutputSink& out, PrgError& errors) {
    records_.clear();
    if (bytes.empty())
        return ErrorCode::kSuccess;
    std::size_t used = 0;
    // The loop stops after kMaxRecords records. Without an end-of-list record by then, control
    // falls through to the missing-EOL message below.
    while (used < bytes.size() && records_.size() < kMaxRecords) {
        const std::span<const std::uint8_t> rest = bytes.subspan(used);
        // Worked case: in the old format a length byte of 2 means 16 data bytes, so at least 21
        // bytes must remain.
        if (rest.size() < MultiRecordArea::kHeaderSize ||
            rest.size() <
                MultiRecordArea::kHeaderSize + MultiRecordArea::dataLength(rest[2], newFormat)) {
            printTooLarge(out);
            records_.clear();
            return ErrorCode::kParsingDescriptionFile;
        }
        MultiRecordArea record;
        std::copy_n(rest.begin(), MultiRecordArea::kHeaderSize, record.header.begin());
        const auto data = rest.subspan(MultiRecordArea::kHeaderSize,
                                       MultiRecordArea::dataLength(rest[2], newFormat));
        record.data.assign(data.begin(), data.end());
        if (!record.check()) {
            // The reported number is the failing record's 1-based position, because records_ holds
            // only the records before it.
            errors.report(ErrorCode::kMultiRecordInvalid, false,
                          static_cast<std::uint32_t>(records_.size() + 1));
            records_.clear();
            return ErrorCode::kParsingDescriptionFile;
        }
        // Advances past both header and data, so the next pass starts at the next record's header.
        used += record.size();
        records_.push_back(std::move(record));
        if (records_.back().endOfList())
            return ErrorCode::kSuccess;
    }
    out.write("** Missing EOL bit to indicate last Record.\n");
    out.flush();
    records_.clear();
    return ErrorCode::kParsingDescriptionFile;
}

std::size_t CMultiRecordAreaList::totalSize() const {
    std::size_t size = 0;
    for (const MultiRecordArea& record : records_)
        size += record.size();
    return size;
}

ErrorCode CMultiRecordAreaList::serialize(std::span<std::uint8_t> buffer) const {
    // The size is checked before anything is written, so a short buffer is left untouched.
    if (buffer.size() < totalSize())
        return ErrorCode::kInsufficientMemory;
    auto at = buffer.begin();
    for (const MultiRecordArea& record : records_) {
        at = std::copy(record.header.begin(), record.header.end(), at);
        at = std::copy(record.data.begin(), record.data.end(), at);
    }
    return ErrorCode::kSuccess;
}

std::vector<std::uint8_t> CMultiRecordAreaList::serialized() const {
    // Sized to exactly totalSize, so serialize's size check always passes here.
    std::vector<std::uint8_t> bytes(totalSize());
    serialize(bytes);
    return bytes;
}

const MultiRecordArea* CMultiRecordAreaList::at(std::size_t index) const {
    // Gives null past the end. Callers use the null to tell that a list has fewer records.
    return index < records_.size() ? &records_[index] : nullptr;
}

ErrorCode CMultiRecordAreaList::set(std::size_t index, const MultiRecordArea& record) {
    if (index < records_.size()) {
        records_[index] = record;
        return ErrorCode::kSuccess;
    }
    // Appending is allowed only at exactly the end, so indices stay contiguous with no gaps.
    if (index == records_.size()) {
        records_.push_back(record);
        return ErrorCode::kSuccess;
    }
    return ErrorCode::kAlreadyReported;
}

ErrorCode CMultiRecordAreaList::copyFrom(const CMultiRecordAreaList& source, bool newFormat,
                                         OutputSink& out, PrgError& errors) {
    // The bytes are taken before the clear, so the source's records are captured even when source
    // is this same list.
    const std::vector<std::uint8_t> bytes = source.serialized();
    records_.clear();
    if (bytes.empty())
        return ErrorCode::kSuccess;
    // Reparsing checks every record again and reads each length byte under newFormat. A record
    // laid out for the other format can therefore fail here.
    return parse(bytes, newFormat, out, errors);
}

} // namespace pellam
