#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "tables/table_record.h"

#include <span>
#include <string>
#include <string_view>

namespace pellam {

// Each record goes out as Set PEF Configuration Parameters; the record's
// first byte is the parameter selector.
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
    // reported code (kAlreadyReported when a record could not be sent).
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
