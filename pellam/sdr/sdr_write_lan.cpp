// Writing the repository over the network, where every request costs a
// round trip: one reservation serves the whole writing (taken again only
// when the BMC cancels it, C5h, as on the local interfaces), and a Partial
// Add SDR carries as many record bytes as the message buffer holds. A
// refused size (CAh, C7h, C8h, FFh) is halved, down to the 16 bytes of the
// local interfaces, and the smaller size stays for the rest of the writing;
// the piece is sent again at the same offset. A BMC that does not know
// Partial Add SDR (C1h to a record's first piece, as OpenIPMI's simulator)
// gets every record whole with Add SDR from then on. The read-back is
// unchanged.
#include "ipmi/sdr_commands.h"
#include "sdr/sdr_file.h"

#include <algorithm>

namespace pellam {
namespace {

// The message buffer less NetFn/LUN, command, reservation ID, record ID,
// offset and the in-progress byte.
constexpr std::size_t kLargestAdd = kMessageBufferSize - 2 - 6;
constexpr std::size_t kSmallestAdd = 16;

bool sizeRefused(ipmi::CompletionCode code) {
    using C = ipmi::CompletionCode;
    return code == C::CannotReturnBytes || code == C::InvalidLength || code == C::LengthExceeded ||
           code == C::Unspecified;
}

} // namespace

void SDRFile::startLanWrite() {
    writeReservation_.reset();
    lanAddPiece_ = kLargestAdd;
    lanWholeRecords_ = false;
}

ErrorCode SDRFile::writeReservation(std::uint16_t& reservation) {
    if (!writeReservation_) {
        if (const ErrorCode code = reserveRepository(reservation); code != ErrorCode::kSuccess)
            return code;
        writeReservation_ = reservation;
    }
    reservation = *writeReservation_;
    return ErrorCode::kSuccess;
}

// The completion code is looked at before it is reported: a refused size
// above the local piece asks for the piece again, smaller; a cancelled
// reservation past the record's first piece starts the record again; any
// other code is reported as the transport would have.
ErrorCode SDRFile::lanPartialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                                 int& reReservations, std::uint16_t& recordId, LanAddNext& next) {
    using C = ipmi::CompletionCode;
    const CompletionCodeReporting::State before = ccReporting().state();
    ccReporting().set(CompletionCodeReporting::State::NotYetEnabled);
    ipmi::Response response;
    const bool firstPiece = piece.offset == 0;
    const ErrorCode result =
        partialAdd(reservation, piece, reReservations, recordId, response, firstPiece);
    ccReporting().set(before);
    const bool refused = result != ErrorCode::kSuccess && response.answered() &&
                         response.completed() && !response.succeeded();
    const C code = refused ? response.completionCode() : C::Success;
    if (code == C::InvalidCommand && firstPiece) {
        lanWholeRecords_ = true;
        next = LanAddNext::WholeRecords;
        return result;
    }
    if (code == C::ReservationCancelled && !firstPiece && reReservations < kMaxReReservations) {
        ++reReservations;
        if (reserveRepository(reservation) != ErrorCode::kSuccess)
            return ErrorCode::kAlreadyReported;
        next = LanAddNext::RestartRecord;
        return result;
    }
    if (refused && sizeRefused(code) && piece.piece.size() > kSmallestAdd) {
        lanAddPiece_ = std::max(kSmallestAdd, piece.piece.size() / 2);
        next = LanAddNext::SamePiece;
        return result;
    }
    if (refused && ccReporting().reportsFailures() && !run().transport.quiet()) {
        run().report(ErrorCode::kBadCompletionCode);
        return ErrorCode::kAlreadyReported;
    }
    return result;
}

// Add SDR: the whole record, header and body, in one request.
ErrorCode SDRFile::lanAddRecord(const SdrRecord& record) {
    ipmi::Response response;
    const ErrorCode result = storageRequest(
        ipmi::AddSdr{std::span(record.bytes).first(record.storedLength())}.request(), response);
    if (result != ErrorCode::kSuccess)
        return unreportedRefusal(response) ? ErrorCode::kSdrWriteFailed : result;
    const auto added = ipmi::addedRecordId(response);
    if (!added)
        return ErrorCode::kSdrWriteFailed;
    if (!run().firstSdrRecordId)
        run().firstSdrRecordId = *added;
    return ErrorCode::kSuccess;
}

} // namespace pellam
