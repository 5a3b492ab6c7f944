#pragma once

#include "core/output_sink.h"
#include "core/prg_error.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pellam {

// One MultiRecord: a 5-byte header and its data.
//   header 0  record type
//   header 1  bit 7 end of list, bits 3-0 record format version
//   header 2  data length: bytes in new-format mode, 8-byte units otherwise
//   header 3  record checksum (data bytes and this byte sum to 0)
//   header 4  header checksum (the five header bytes sum to 0)
struct MultiRecordArea {
    static constexpr std::size_t kHeaderSize = 5;
    static constexpr std::uint8_t kEndOfList = 0x80;

    std::array<std::uint8_t, kHeaderSize> header{};
    std::vector<std::uint8_t> data;

    // The data length the header's length byte stands for.
    static std::size_t dataLength(std::uint8_t lengthByte, bool newFormat) {
        return newFormat ? lengthByte : 8U * lengthByte;
    }
    std::size_t size() const { return kHeaderSize + data.size(); }
    bool endOfList() const { return (header[1] & kEndOfList) != 0; }
    // Header and record checksums hold (a record without data needs a record
    // checksum of 00h).
    bool check() const;
    bool operator==(const MultiRecordArea&) const = default;
};

// The records of one MultiRecord area, at most 16, the last with its
// end-of-list bit set.
class CMultiRecordAreaList {
  public:
    static constexpr std::size_t kMaxRecords = 16;

    // Parses records from `bytes` until the end-of-list record (bytes after it
    // are ignored). A record that does not fit or fails its check, or a list
    // without its end-of-list record, prints its "**" lines or reports
    // kMultiRecordInvalid and gives kParsingDescriptionFile; the list is then
    // left empty.
    ErrorCode parse(std::span<const std::uint8_t> bytes, bool newFormat, OutputSink& out,
                    PrgError& errors);
    // The records one after the other; kInsufficientMemory when `buffer` is too small.
    ErrorCode serialize(std::span<std::uint8_t> buffer) const;
    std::vector<std::uint8_t> serialized() const;
    std::size_t totalSize() const;
    std::size_t count() const { return records_.size(); }
    const MultiRecordArea* at(std::size_t index) const;
    // Replaces record `index`, or appends when the list has exactly `index`
    // records; kAlreadyReported otherwise.
    ErrorCode set(std::size_t index, const MultiRecordArea& record);
    // Serializes `source` and parses the result into this emptied list.
    ErrorCode copyFrom(const CMultiRecordAreaList& source, bool newFormat, OutputSink& out,
                       PrgError& errors);
    void clear() { records_.clear(); }

  private:
    std::vector<MultiRecordArea> records_;
};

} // namespace pellam
