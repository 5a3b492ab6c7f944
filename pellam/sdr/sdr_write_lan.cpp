// Writing the repository over the network, where every request costs a
// round trip: one reservation serves the whole writing (taken again only
// when the BMC cancels it, C5h, as on the local interfaces), and a Partial
// Add SDR carries as many record bytes as the message buffer holds. A
// refused size (CAh, C7h, C8h, FFh) is halved, down to the 16 bytes of the
// local interfaces, and the smaller size stays for the rest of the writing;
// the piece is sent again at the same offset. The read-back is unchanged.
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
// above the local piece asks for the piece again, smaller; any other code is
// reported as the transport would have.
ErrorCode SDRFile::lanPartialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                                 int& reReservations, std::uint16_t& recordId, bool& smaller) {
    const CompletionCodeReporting::State before = ccReporting().state();
    ccReporting().set(CompletionCodeReporting::State::NotYetEnabled);
    ipmi::Response response;
    const ErrorCode result = partialAdd(reservation, piece, reReservations, recordId, response);
    ccReporting().set(before);
    const bool refused = result != ErrorCode::kSuccess && response.answered() &&
                         response.completed() && !response.succeeded();
    smaller =
        refused && sizeRefused(response.completionCode()) && piece.piece.size() > kSmallestAdd;
    if (smaller) {
        lanAddPiece_ = std::max(kSmallestAdd, piece.piece.size() / 2);
        return result;
    }
    if (refused && ccReporting().reportsFailures() && !proto_.state().quiet()) {
        run().report(ErrorCode::kBadCompletionCode);
        return ErrorCode::kAlreadyReported;
    }
    return result;
}

} // namespace pellam
