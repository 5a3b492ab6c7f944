// Reading the SDR repository over the network, where every request costs a
// round trip: one reservation serves the whole read pass (taken again only
// when the BMC cancels it, C5h). A record's first read asks for as much as
// the answer buffer holds (a record that fits comes whole). A refused size
// (CAh, FFh, or an answer that is neither the bytes asked for nor a whole
// record) is halved, down to the 16 bytes the local interfaces read, and the
// smaller size stays for the rest of the pass, for first reads and the rest
// of a record alike: a record then costs its length over the size the BMC
// takes, rounded up. A BMC that refuses even 16 bytes from a record's start
// (a shorter record, read past its end) gets the header first for the rest
// of the pass. The local interfaces keep their own requests.
#include "ipmi/sdr_commands.h"
#include "sdr/sdr_file.h"

#include <algorithm>

namespace pellam {
namespace {

// The largest piece a Get SDR answer carries in the message buffer: the
// buffer less NetFn/LUN, command, completion code and the next record ID.
constexpr std::uint8_t kLargestPiece =
    kMessageBufferSize - ipmi::Response::kHeader - ipmi::GetSdrReply::kNextIdBytes;
constexpr std::uint8_t kSmallestPiece = 16;

std::size_t recordBytes(const ipmi::Response& response) {
    constexpr std::size_t kLead = ipmi::Response::kHeader + ipmi::GetSdrReply::kNextIdBytes;
    return response.length >= kLead ? response.length - kLead : 0;
}

// A whole record: its header and at least the body its length byte counts
// (a BMC may pad a read past the record's end), no more than was asked.
bool completeRecord(const ipmi::Response& response, std::uint8_t asked) {
    const std::size_t got = recordBytes(response);
    if (got < SdrRecord::kHeaderBytes || got > asked)
        return false;
    return std::size_t{ipmi::getSdrReply(response)->bytes[4]} + SdrRecord::kHeaderBytes <= got;
}

bool sizeRefused(const ipmi::Response& response) {
    const auto code = response.completionCode();
    return response.answered() && (code == ipmi::CompletionCode::CannotReturnBytes ||
                                   code == ipmi::CompletionCode::Unspecified);
}

// Half the refused size, not below the local piece.
std::uint8_t smallerPiece(std::uint8_t refused) {
    return static_cast<std::uint8_t>(std::max<int>(kSmallestPiece, refused / 2));
}

} // namespace

void SDRFile::startLanPass() {
    passReservation_.reset();
    lanPiece_ = kLargestPiece;
    lanFirst_ = kLargestPiece;
}

bool SDRFile::overNetwork() {
    const auto& machine = run().bmcMachine;
    return machine && machine->overNetwork();
}

ErrorCode SDRFile::passReservation(std::uint16_t& reservation) {
    if (!passReservation_) {
        if (const ErrorCode code = reserveRepository(reservation); code != ErrorCode::kSuccess)
            return code;
        passReservation_ = reservation;
    }
    reservation = *passReservation_;
    return ErrorCode::kSuccess;
}

// Get SDR with the completion codes this reader answers itself left
// unreported: C5h takes a new reservation and asks once more, CAh and FFh
// for a piece above 16 bytes go back to the caller (a smaller piece). Any
// other code is reported as on the local interfaces.
ErrorCode SDRFile::lanGetSdr(ipmi::GetSdr get, ipmi::Response& response) {
    for (int attempt = 0;; ++attempt) {
        const CompletionCodeReporting::State before = ccReporting().state();
        ccReporting().set(CompletionCodeReporting::State::NotYetEnabled);
        response = ipmi::exchange(proto_, get.request());
        ccReporting().set(before);
        if (response.succeeded())
            return ErrorCode::kSuccess;
        if (!response.answered() || !response.completed())
            return response.result; // no answer: reported by the transport
        const auto code = response.completionCode();
        if (code == ipmi::CompletionCode::ReservationCancelled && attempt == 0) {
            passReservation_.reset();
            if (passReservation(get.reservation) != ErrorCode::kSuccess)
                return ErrorCode::kAlreadyReported;
            continue;
        }
        const bool smallerPiece = sizeRefused(response) && get.count > kSmallestPiece;
        if (!smallerPiece && ccReporting().reportsFailures())
            return run().report(ErrorCode::kBadCompletionCode);
        return ErrorCode::kAlreadyReported;
    }
}

ErrorCode SDRFile::lanFirstRead(std::uint16_t reservation, std::uint16_t recordId,
                                ipmi::Response& response, std::uint8_t& count) {
    // The local first read: the header, or 16 bytes on an IPMI 1.0 board.
    const std::uint8_t header =
        run().bmc.newFormat ? static_cast<std::uint8_t>(SdrRecord::kHeaderBytes) : kSmallestPiece;
    for (;;) {
        count = lanFirst_;
        // A reservation taken again by an earlier try is the pass's now.
        const ErrorCode code =
            lanGetSdr({passReservation_.value_or(reservation), recordId, 0, count}, response);
        const bool fits = code == ErrorCode::kSuccess &&
                          (recordBytes(response) == count || completeRecord(response, count));
        if (fits)
            return code;
        if (count <= header)
            return code == ErrorCode::kSuccess ? ErrorCode::kWrongByteCount : code;
        if (code != ErrorCode::kSuccess && !sizeRefused(response))
            return code;
        // A refused size is refused for the rest of the record too; below
        // the local piece only the header is left to ask for.
        lanFirst_ = count > kSmallestPiece ? smallerPiece(count) : header;
        lanPiece_ = std::min(lanPiece_, std::max(lanFirst_, kSmallestPiece));
    }
}

ErrorCode SDRFile::lanRecordRest(std::uint16_t recordId, SdrRecord& record, std::size_t from) {
    const std::size_t total = record.storedLength();
    std::size_t offset = from;
    while (offset < total) {
        const auto count =
            static_cast<std::uint8_t>(std::min<std::size_t>(lanPiece_, total - offset));
        ipmi::Response response;
        const ErrorCode code = lanGetSdr(
            {*passReservation_, recordId, static_cast<std::uint8_t>(offset), count}, response);
        const bool refused = (code != ErrorCode::kSuccess && sizeRefused(response)) ||
                             (code == ErrorCode::kSuccess && recordBytes(response) != count);
        if (refused && count > kSmallestPiece) {
            lanPiece_ = smallerPiece(count);
            lanFirst_ = std::min(lanFirst_, lanPiece_);
            continue;
        }
        if (code != ErrorCode::kSuccess)
            return ErrorCode::kBmcSendFailed;
        if (refused)
            return ErrorCode::kReadingSdrRecord;
        const std::span<const std::uint8_t> bytes = ipmi::getSdrReply(response)->bytes;
        std::copy_n(bytes.begin(), count,
                    record.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += count;
    }
    return ErrorCode::kSuccess;
}

} // namespace pellam
