// Writing the selected records with Partial Add SDR, 16 bytes at a time
// (over the network, see sdr_write_lan.cpp).
#include "core/text_format.h"
#include "ipmi/sdr_commands.h"
#include "sdr/sdr_file.h"

#include <algorithm>

namespace pellam {
namespace {

constexpr std::size_t kPieceBytes = 16;

} // namespace

// A completion code the transport kept quiet about (completion codes not
// reported yet): the write failed, and nobody has said so.
bool SDRFile::unreportedRefusal(const ipmi::Response& response) {
    const TransportState& transport = proto_.state();
    return response.answered() && response.completionCode() != ipmi::CompletionCode::Success &&
           !transport.ccReporting.reportsFailures() && !transport.quiet();
}

// Sends one piece; while the controller answers "reservation cancelled" and
// the record has re-reservations left, reserves again and resends. 0 with
// the ID the repository gave the record, kSdrWriteFailed (not reported), or
// kAlreadyReported.
ErrorCode SDRFile::partialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                              int& reReservations, std::uint16_t& recordId,
                              ipmi::Response& response, bool resendOnCancel) {
    ErrorCode result = storageRequest(piece.request(), response);
    while (resendOnCancel && result != ErrorCode::kSuccess && response.answered() &&
           response.completionCode() == ipmi::CompletionCode::ReservationCancelled &&
           reReservations < kMaxReReservations) {
        ++reReservations;
        if (reserveRepository(reservation) != ErrorCode::kSuccess)
            return ErrorCode::kAlreadyReported;
        piece.reservation = reservation;
        result = storageRequest(piece.request(), response);
    }
    if (result != ErrorCode::kSuccess)
        return unreportedRefusal(response) ? ErrorCode::kSdrWriteFailed : result;
    // Without the record ID the piece cannot be known to have been taken.
    const auto added = ipmi::addedRecordId(response);
    if (!added)
        return ErrorCode::kSdrWriteFailed;
    recordId = *added;
    return ErrorCode::kSuccess;
}

ErrorCode SDRFile::localPartialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                                   int& reReservations, std::uint16_t& recordId) {
    ipmi::Response response;
    return partialAdd(reservation, piece, reReservations, recordId, response);
}

// One record: 0, kSdrRecordLength for a length byte above 64 (nothing sent),
// kSdrWriteFailed, or kAlreadyReported.
ErrorCode SDRFile::writeRecord(const SdrRecord& record) {
    if (record.bodyLength() > SdrRecord::kMaxBodyLength)
        return ErrorCode::kSdrRecordLength;
    const bool remote = overNetwork();
    std::uint16_t reservation = 0;
    if ((remote ? writeReservation(reservation) : reserveRepository(reservation)) !=
        ErrorCode::kSuccess)
        return ErrorCode::kAlreadyReported;
    updateMode(ipmi::enterSdrUpdateMode());
    const ErrorCode result =
        remote && lanWholeRecords_ ? lanAddRecord(record) : writePieces(record, reservation);
    if (remote)
        writeReservation_ = reservation;
    updateMode(ipmi::exitSdrUpdateMode());
    return result;
}

// The record in Partial Add SDR pieces; the first one starts a new record.
ErrorCode SDRFile::writePieces(const SdrRecord& record, std::uint16_t& reservation) {
    const bool remote = overNetwork();
    const std::size_t total = record.storedLength();
    std::uint16_t recordId = 0x0000;
    int reReservations = 0;
    ErrorCode result = ErrorCode::kSuccess;
    for (std::size_t offset = 0; offset < total && result == ErrorCode::kSuccess;) {
        const std::size_t count = std::min(remote ? lanAddPiece_ : kPieceBytes, total - offset);
        ipmi::PartialAddSdr piece{reservation, recordId, static_cast<std::uint8_t>(offset),
                                  offset + count == total,
                                  std::span(record.bytes).subspan(offset, count)};
        std::uint16_t added = 0;
        LanAddNext next = LanAddNext::Go;
        result = remote ? lanPartialAdd(reservation, piece, reReservations, added, next)
                        : localPartialAdd(reservation, piece, reReservations, added);
        if (next == LanAddNext::WholeRecords)
            return lanAddRecord(record);
        if (next == LanAddNext::RestartRecord) {
            if (run().firstSdrRecordId == recordId)
                run().firstSdrRecordId.reset();
            offset = 0;
            recordId = 0x0000;
        }
        if (next != LanAddNext::Go) {
            result = ErrorCode::kSuccess;
            continue;
        }
        if (result == ErrorCode::kSuccess && offset == 0) {
            recordId = added;
            if (!run().firstSdrRecordId)
                run().firstSdrRecordId = recordId;
        }
        offset += count;
    }
    return result;
}

// Clears the repository (up to four attempts) and writes every selected
// record in file order; the first record that fails ends the writing.
// `written` counts the records written whole.
ErrorCode SDRFile::clearAndWrite(bool& cleared, std::size_t& written) {
    cleared = false;
    written = 0;
    startLanWrite();
    lib_.say("Clearing SDR Repository...\n");
    if (!clearWithAttempts())
        return run().report(ErrorCode::kSdrRepositoryClearFailed);
    cleared = true;
    ErrorCode failed = ErrorCode::kSuccess;
    int number = 0;
    for (const SdrRecord& record : fileRecords_) {
        ++number;
        lib_.recordDump(std::span<const std::uint8_t, 64>(record.bytes.data(), 64),
                        formatText("Writing SDR Record #%d", number));
        lib_.progress(formatText("Writing SDR Record #%d    \r", number));
        if (const ErrorCode code = writeRecord(record); code != ErrorCode::kSuccess) {
            failed = code;
            break;
        }
        ++written;
    }
    // The progress line ends before a failure is said, so on a terminal the
    // error line does not overwrite it. (An empty backup written back has
    // none.)
    if (number > 0)
        lib_.progressEnd();
    return failed == ErrorCode::kSuccess ? failed : run().report(failed);
}

} // namespace pellam
