#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "tables/table_record.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

// The mBMC's access table: loads a TBL description file into the mBMC's
// internal configuration memory, and shows that memory (/D TBL).
class CTBLFile {
  public:
    CTBLFile(LibFunct& lib, CProto& proto);
    CTBLFile(const CTBLFile&) = delete;
    CTBLFile& operator=(const CTBLFile&) = delete;

    // Parses the file, unlocks the mBMC and writes the selected records one
    // after the other from _START_ADDR. 0 or a reported code.
    ErrorCode programTblFile(std::string_view fileName, std::span<const std::string> names);
    // Only the parse and the selection: header() and records() are filled.
    // 0 or a reported code.
    ErrorCode loadTblFile(std::string_view fileName, std::span<const std::string> names);

    // Reads `count` bytes of mBMC memory from `start` in pieces of 16 and
    // shows them. 0 or a reported code.
    ErrorCode displayMbmcMemory(std::uint16_t start, std::uint16_t count);

    const CTBLHeader& header() const { return header_; }
    const TableRecordList& records() const { return records_; }
    const TableRecordList& memoryPieces() const { return pieces_; }
    void releaseRecords();

  private:
    ErrorCode writeRecords();
    ErrorCode readMemory(std::uint16_t start, std::uint16_t count);
    ErrorCode readPiece(TableRecord& piece, std::uint16_t address);
    void showPieces();
    void showPiece(const TableRecord& piece);

    LibFunct& lib_;
    CProto& proto_;
    RunContext& run_;
    CTBLHeader header_;
    TableRecordList records_; // the selected records of the file
    TableRecordList pieces_;  // the memory read for display
};

// The /D TBL mode: a table object for the display (traced with /MA) and
// its displayMbmcMemory.
ErrorCode displayMbmcMemory(LibFunct& lib, CProto& proto, std::uint16_t start, std::uint16_t count);

} // namespace pellam
