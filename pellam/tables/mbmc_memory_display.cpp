#include "core/allocation_trace.h"
#include "core/json_output.h"
#include "core/text_format.h"
#include "mbmc/mbmc_access.h"
#include "tables/tbl_file.h"

#include <algorithm>

namespace pellam {
namespace {

constexpr std::uint16_t kPieceBytes = 16;
// Shown for a byte that cannot be read, and so also for a byte of this value.
constexpr std::uint8_t kUnreadable = 0x58; // 'X'
constexpr std::size_t kPiecesPerDot = 3;
// The paging question comes before every seventh piece.
constexpr std::size_t kPiecesPerPage = 7;

std::array<std::uint8_t, 2> msbFirst(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
}

// --json: the window asked for and the bytes read, one object. A byte the
// mBMC refused stands as 58h, as the display's "XX"; a reading that failed
// part-way keeps the bytes before it ("complete": false).
void writeMemoryJson(RunContext& run, std::uint16_t start, std::uint16_t count,
                     const TableRecordList& pieces, bool complete) {
    std::vector<std::uint8_t> bytes;
    for (const TableRecord& piece : pieces)
        bytes.insert(bytes.end(), piece.data.begin(), piece.data.end());
    writeJsonLine(run, {{"start_address", start},
                        {"length", count},
                        {"complete", complete},
                        {"bytes", hexBytes(bytes)}});
}

} // namespace

ErrorCode CTBLFile::displayMbmcMemory(std::uint16_t start, std::uint16_t count) {
    releaseRecords();
    ErrorCode result = lib_.say("Reading BMC Internal Flash.");
    const ErrorCode reading = readMemory(start, count);
    const ErrorCode lineEnd = lib_.say("\n");
    if (result == ErrorCode::kSuccess)
        result = lineEnd;
    // What was read before a failure is still shown.
    if (reading != ErrorCode::kSuccess)
        result = run_.report(reading);
    if (run_.json != nullptr) {
        writeMemoryJson(run_, start, count, pieces_, reading == ErrorCode::kSuccess);
        releaseRecords();
        return result;
    }
    const ErrorCode heading = lib_.say("Displaying Flash area\n");
    if (result == ErrorCode::kSuccess)
        result = heading;
    showPieces();
    releaseRecords();
    return result;
}

// Pieces of 16 bytes (the last one shorter). 0, or the failure of the
// transfer that ended the reading, not reported.
ErrorCode CTBLFile::readMemory(std::uint16_t start, std::uint16_t count) {
    std::uint16_t address = start;
    for (std::uint32_t done = 0; done < count;) {
        const auto size =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(kPieceBytes, count - done));
        TableRecord piece;
        piece.length = size;
        piece.data.assign(size, 0);
        piece.startAddress = msbFirst(address);
        piece.endAddress = msbFirst(static_cast<std::uint16_t>(address + size - 1));
        if (const ErrorCode read = readPiece(piece, address); read != ErrorCode::kSuccess)
            return read;
        pieces_.push_back(std::move(piece));
        if (pieces_.size() % kPiecesPerDot == 0)
            lib_.print(".");
        address = static_cast<std::uint16_t>(address + size);
        done += size;
    }
    return ErrorCode::kSuccess;
}

// One read of the whole piece; when the mBMC refuses it, byte by byte, and a
// byte it still refuses is kept as 58h.
ErrorCode CTBLFile::readPiece(TableRecord& piece, std::uint16_t address) {
    std::uint8_t cc = 0;
    if (const ErrorCode read = mbmcMemoryAccess(proto_, address, piece.data, MemoryAccess::Read,
                                                piece.length, cc, ReadBack::Whole);
        read != ErrorCode::kSuccess)
        return read;
    if (cc == 0)
        return ErrorCode::kSuccess;
    for (std::size_t i = 0; i < piece.data.size(); ++i) {
        std::array<std::uint8_t, 1> byte{};
        const auto at = static_cast<std::uint16_t>(address + i);
        if (const ErrorCode read =
                mbmcMemoryAccess(proto_, at, byte, MemoryAccess::Read, 1, cc, ReadBack::Whole);
            read != ErrorCode::kSuccess)
            return read;
        piece.data[i] = cc == 0 ? byte[0] : kUnreadable;
    }
    return ErrorCode::kSuccess;
}

void CTBLFile::showPieces() {
    PageStatus status = run_.settings.pause ? PageStatus::More : PageStatus::NonStop;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if ((i + 1) % kPiecesPerPage == 0) {
            status = lib_.page(status);
            if (status == PageStatus::Stop)
                return;
        }
        showPiece(pieces_[i]);
    }
}

void CTBLFile::showPiece(const TableRecord& piece) {
    std::string text = formatText("\nReading BMC Internal Flash Bytes %02x%02x - %02x%02x\n",
                                  piece.startAddress[0], piece.startAddress[1], piece.endAddress[0],
                                  piece.endAddress[1]);
    for (const std::uint8_t byte : piece.data)
        text += byte == kUnreadable ? std::string(" XX") : formatText(" %02X", byte);
    for (std::size_t i = piece.data.size(); i < kPieceBytes; ++i)
        text += "   ";
    text += "   \n";
    lib_.print(text);
}

ErrorCode displayMbmcMemory(LibFunct& lib, CProto& proto, std::uint16_t start,
                            std::uint16_t count) {
    RunContext& run = lib.run();
    CTBLFile table(lib, proto);
    traceAllocation(run, sizeof table, &table);
    const ErrorCode result = table.displayMbmcMemory(start, count);
    traceRelease(run, sizeof table, &table);
    return result;
}

} // namespace pellam
