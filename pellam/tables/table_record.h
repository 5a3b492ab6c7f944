#pragma once

#include "console/lib_funct.h"
#include "core/run_context.h"
#include "input/description_header.h"
#include "input/identification_block.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pellam {

// One record of an mBMC table or PEF file, or one piece of mBMC memory read
// for display.
struct TableRecord {
    static constexpr std::size_t kMaxTagLength = 32;

    std::optional<std::string> tag; // the record's _SDR_TAG text (cut to 32)
    std::uint16_t length = 0;       // the _REC_LEN value
    std::vector<std::uint8_t> data; // the record bytes, `length` of them
    // Display only: first and last internal address of the bytes (MS byte
    // first).
    std::array<std::uint8_t, 2> startAddress{};
    std::array<std::uint8_t, 2> endAddress{};
};

using TableRecordList = std::vector<TableRecord>;

// The parsed file header: the storage header (a PEF file fills only its data
// length and _NVS_TYPE) and the identification block with the version texts.
// Both table kinds share the one type under their own names.
struct TableFileHeader {
    RepositoryHeader storage;
    FlInfo identification;
};
using CTBLHeader = TableFileHeader;
using CPEFHeader = TableFileHeader;

// What tells the two table file kinds apart.
struct TableFileKind {
    TokenClass tableTag;      // _ACCESSTABLE or _PEFTABLE
    HeaderFields fields;      // which storage header fields follow "("
    std::string_view nvsType; // the one _NVS_TYPE accepted
    bool anyLength;           // PEF: any _REC_LEN at parse time
    ErrorCode recordError;    // reported with the record's ordinal
    ErrorCode parseError;     // the result after a record error
    ErrorCode openFailure;    // the file cannot be opened
};

inline constexpr TableFileKind kTblFileKind{TokenClass::AccessTable,
                                            HeaderFields::Full,
                                            "MBMC_TABLE",
                                            false,
                                            ErrorCode::kInvalidTableRecord,
                                            ErrorCode::kParsingTblFile,
                                            ErrorCode::kTblOpenFailed};
inline constexpr TableFileKind kPefFileKind{TokenClass::PefTable,
                                            HeaderFields::LengthAndType,
                                            "PEF_TABLE",
                                            true,
                                            ErrorCode::kInvalidPefRecord,
                                            ErrorCode::kParsingPefFile,
                                            ErrorCode::kPefOpenFailed};

// Reads a whole table file from its identification block to the closing ")"
// into `identification`, `storage` and `records` (every record, selected or
// not). Returns 0; the
// code of a header fault, not reported; kAlreadyReported after a fault the identification
// block reported; or, after a record fault, the kind's parse error (not
// reported) once the fault and the record's ordinal have been reported.
ErrorCode parseTableFile(RunContext& run, TokenReader& tokens, const TableFileKind& kind,
                         FlInfo& identification, RepositoryHeader& storage,
                         TableRecordList& records);

// The records a script's names select, in file order.
TableRecordList selectTableRecords(TableRecordList records, std::span<const std::string> names);

// Opens a table file (mode "r"), parses it and keeps in `records` the records
// the names select. 0, or a code already reported (the kind's open failure
// when the file cannot be opened).
ErrorCode loadTableFile(LibFunct& lib, std::string_view fileName, const TableFileKind& kind,
                        std::span<const std::string> names, FlInfo& identification,
                        RepositoryHeader& storage, TableRecordList& records);

} // namespace pellam
