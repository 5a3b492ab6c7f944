#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "tables/table_record.h"

#include <span>
#include <string>
#include <string_view>

namespace pellam {

// Request bytes ahead of a PEF record: NetFn Sensor/Event (04h, LUN 0) and
// Set PEF Configuration Parameters. The record's first byte is the parameter
// selector.
inline constexpr std::uint8_t kPefNetFnLun = 0x10;
inline constexpr std::uint8_t kSetPefParameters = 0x12;
// The longest record one request can carry: the transport takes requests of
// up to 64 bytes, two of which are NetFn/LUN and command.
inline constexpr std::size_t kMaxPefRecord = kMessageBufferSize - 2;

// Platform Event Filter settings: loads a PEF description file into the BMC
// with Set PEF Configuration Parameters, one request per record.
class CPEFFile {
  public:
    CPEFFile(LibFunct& lib, CProto& proto);
    CPEFFile(const CPEFFile&) = delete;
    CPEFFile& operator=(const CPEFFile&) = delete;

    // Parses the file and sends the selected records in file order. 0 or a
    // reported code (274 when a record could not be sent).
    ErrorCode programPefFile(std::string_view fileName, std::span<const std::string> names);
    // Only the parse and the selection: header() and records() are filled.
    ErrorCode loadPefFile(std::string_view fileName, std::span<const std::string> names);

    const CPEFHeader& header() const { return header_; }
    const TableRecordList& records() const { return records_; }
    void releaseRecords();

  private:
    ErrorCode writeRecords();
    bool sendRecord(const TableRecord& record);

    LibFunct& lib_;
    CProto& proto_;
    RunContext& run_;
    CPEFHeader header_;
    TableRecordList records_;
};

} // namespace pellam
