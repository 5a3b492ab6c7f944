// Writing the selected records with Partial Add SDR, 16 bytes at a time.
#include "core/text_format.h"
#include "sdr/sdr_file.h"
#include "sdr/sdr_request.h"

#include <algorithm>

namespace pellam {
namespace {

constexpr std::size_t kPieceBytes = 16;
constexpr int kMaxReReservations = 3;
// Partial Add SDR request: NetFn, command, reservation ID (2, LS first),
// record ID (2, LS first), offset, in-progress, then the record bytes.
constexpr std::size_t kReservationAt = 2;
constexpr std::size_t kRecordIdAt = 4;
constexpr std::size_t kOffsetAt = 6;
constexpr std::size_t kProgressAt = 7;
constexpr std::size_t kPieceAt = 8;
constexpr std::uint8_t kMorePieces = 0x00;
constexpr std::uint8_t kLastPiece = 0x01;
constexpr std::size_t kRecordIdReply = 5; // header and the record ID

void putWord(std::span<std::uint8_t> request, std::size_t at, std::uint16_t value) {
    request[at] = static_cast<std::uint8_t>(value & 0xFF);
    request[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

// Sends one piece; while the controller answers "reservation cancelled" and
// the record has re-reservations left, reserves again and resends.
ErrorCode SDRFile::partialAdd(std::uint16_t& reservation, std::span<std::uint8_t> request,
                              int& reReservations) {
    std::uint16_t length = 0;
    ErrorCode result = storageRequest(request, length);
    while (result != ErrorCode::kSuccess && length >= sdr::kResponseHeader &&
           response_[2] == sdr::kReservationCancelled && reReservations < kMaxReReservations) {
        ++reReservations;
        if (reserveRepository(reservation) != ErrorCode::kSuccess)
            return ErrorCode::kAlreadyReported;
        putWord(request, kReservationAt, reservation);
        result = storageRequest(request, length);
    }
    if (result == ErrorCode::kSuccess && length < kRecordIdReply)
        result = ErrorCode::kAlreadyReported;
    return result;
}

// One record: 0, 235 for a length byte above 64 (nothing sent), or 274.
ErrorCode SDRFile::writeRecord(const SdrRecord& record) {
    if (record.bodyLength() > SdrRecord::kMaxBodyLength)
        return ErrorCode::kSdrRecordLength;
    std::uint16_t reservation = 0;
    if (reserveRepository(reservation) != ErrorCode::kSuccess)
        return ErrorCode::kAlreadyReported;
    updateMode(sdr::kEnterUpdateMode);
    const std::size_t total = record.storedLength();
    std::uint16_t recordId = 0x0000; // the first piece starts a new record
    int reReservations = 0;
    ErrorCode result = ErrorCode::kSuccess;
    for (std::size_t offset = 0; offset < total && result == ErrorCode::kSuccess;
         offset += kPieceBytes) {
        const std::size_t count = std::min(kPieceBytes, total - offset);
        std::array<std::uint8_t, kPieceAt + kPieceBytes> request{sdr::kNetFnStorage,
                                                                 sdr::kPartialAddSdr};
        putWord(request, kReservationAt, reservation);
        putWord(request, kRecordIdAt, recordId);
        request[kOffsetAt] = static_cast<std::uint8_t>(offset);
        request[kProgressAt] = offset + count == total ? kLastPiece : kMorePieces;
        std::copy_n(record.bytes.begin() + static_cast<std::ptrdiff_t>(offset), count,
                    request.begin() + kPieceAt);
        result =
            partialAdd(reservation, std::span(request.data(), kPieceAt + count), reReservations);
        if (result == ErrorCode::kSuccess && offset == 0) {
            recordId = static_cast<std::uint16_t>(response_[3] | response_[4] << 8);
            if (!run().firstSdrRecordId)
                run().firstSdrRecordId = recordId;
        }
    }
    updateMode(sdr::kExitUpdateMode);
    return result;
}

// Clears the repository (up to four attempts) and writes every selected
// record in file order; the first record that fails ends the writing.
void SDRFile::clearAndWrite() {
    lib_.say("Clearing SDR Repository...\n");
    if (!clearWithAttempts()) {
        run().report(ErrorCode::kSdrRepositoryClearFailed);
        return;
    }
    int number = 0;
    for (const SdrRecord& record : fileRecords_) {
        ++number;
        lib_.recordDump(std::span<const std::uint8_t, 64>(record.bytes.data(), 64),
                        formatText("Writing SDR Record #%d", number));
        lib_.print(formatText("Writing SDR Record #%d    \r", number));
        if (const ErrorCode code = writeRecord(record); code != ErrorCode::kSuccess) {
            run().report(code);
            break;
        }
    }
    lib_.print("\n");
}

} // namespace pellam
