// Reading the SDR repository record by record with Get SDR.
#include "ipmi/sdr_commands.h"
#include "sdr/sdr_file.h"

#include <algorithm>
#include <vector>

namespace pellam {
namespace {

constexpr std::uint8_t kPieceBytes = 16;

std::uint8_t firstReadCount(const RunContext& run) {
    return run.bmc.newFormat ? static_cast<std::uint8_t>(SdrRecord::kHeaderBytes) : kPieceBytes;
}

// The record bytes a Get SDR answer carries after the next record ID.
std::size_t recordBytes(const ipmi::Response& response) {
    constexpr std::size_t kLead = ipmi::Response::kHeader + ipmi::GetSdrReply::kNextIdBytes;
    return response.length >= kLead ? response.length - kLead : 0;
}

// A Get SDR answer holds the next record ID and exactly the bytes asked for.
bool holdsExactly(const ipmi::Response& response, std::uint8_t count) {
    return recordBytes(response) == count;
}

// A record shorter than the first piece asked for comes back whole and
// short: its header must be there and its length byte must count exactly
// the bytes that came.
bool wholeShortRecord(const ipmi::Response& response) {
    const std::size_t got = recordBytes(response);
    if (got < SdrRecord::kHeaderBytes || got >= kPieceBytes)
        return false;
    const std::span<const std::uint8_t> bytes = ipmi::getSdrReply(response)->bytes;
    return std::size_t{bytes[4]} + SdrRecord::kHeaderBytes == got;
}

} // namespace

// A repository read's failed exchange. Over KCS the transport has reported
// an exchange that failed (no answer, a broken one) with this same message;
// a refusal, a short answer or any failure over the mBMC's SMBus is left to
// the caller to say.
ErrorCode SDRFile::failedExchange(const ipmi::Response& response, ErrorCode code) {
    const bool refused =
        response.answered() && response.completionCode() != ipmi::CompletionCode::Success;
    readFailureSaid_ = proto_.state().quiet() || (run().bmc.interfaceKind == InterfaceKind::Kcs &&
                                                  !response.sent() && !refused);
    return code;
}

ErrorCode SDRFile::reserveRepository(std::uint16_t& reservation) {
    const auto id = ipmi::reservationId(ipmi::exchange(proto_, ipmi::reserveSdrRepository()));
    if (!id)
        return ErrorCode::kAlreadyReported;
    reservation = *id;
    return ErrorCode::kSuccess;
}

ErrorCode SDRFile::getSdr(const ipmi::GetSdr& get, ipmi::Response& response) {
    response = ipmi::exchange(proto_, get.request());
    // The mBMC's transport hands back refusals as answers.
    if (response.sent() && !response.succeeded())
        return ErrorCode::kAlreadyReported;
    return response.result;
}

// The rest of a record after its first piece, 16 bytes at a time.
ErrorCode SDRFile::readRecordRest(std::uint16_t reservation, std::uint16_t recordId,
                                  SdrRecord& record) {
    const std::size_t total = record.storedLength();
    for (std::size_t offset = firstReadCount(run()); offset < total; offset += kPieceBytes) {
        const auto count =
            static_cast<std::uint8_t>(std::min<std::size_t>(kPieceBytes, total - offset));
        ipmi::Response response;
        if (getSdr({reservation, recordId, static_cast<std::uint8_t>(offset), count}, response) !=
            ErrorCode::kSuccess)
            return failedExchange(response, ErrorCode::kBmcSendFailed);
        if (!holdsExactly(response, count))
            return ErrorCode::kReadingSdrRecord;
        const std::span<const std::uint8_t> bytes = ipmi::getSdrReply(response)->bytes;
        std::copy_n(bytes.begin(), count,
                    record.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return ErrorCode::kSuccess;
}

// One record at `recordId`; `nextId` receives the ID of the record after it.
// Sets `stop` when the repository turned out to be empty.
ErrorCode SDRFile::readOneRecord(std::uint16_t recordId, std::uint16_t& nextId, bool& stop) {
    const bool remote = overNetwork();
    std::uint16_t reservation = 0;
    if (remote) {
        if (passReservation(reservation) != ErrorCode::kSuccess)
            return ErrorCode::kBmcResponseFailed;
    } else {
        const ipmi::Response reserved = ipmi::exchange(proto_, ipmi::reserveSdrRepository());
        const auto id = ipmi::reservationId(reserved);
        if (!id)
            return failedExchange(reserved, ErrorCode::kBmcResponseFailed);
        reservation = *id;
    }
    std::uint8_t count = firstReadCount(run());
    ipmi::Response response;
    const ErrorCode read = remote ? lanFirstRead(reservation, recordId, response, count)
                                  : getSdr({reservation, recordId, 0, count}, response);
    if (read != ErrorCode::kSuccess) {
        // Only the controller's "not present" answer says the repository is
        // empty; no answer at all is a failure, not an empty repository.
        const bool notPresent =
            response.answered() && response.completionCode() == ipmi::CompletionCode::NotPresent;
        if (!ccReporting().notYetEnabled() || !notPresent)
            return failedExchange(response, ErrorCode::kBmcResponseFailed);
        if (!quietRead_)
            lib_.print("\nNo Sensor Data Records found on the server \n");
        ccReporting().markRepositoryEmpty();
        stop = true;
        return ErrorCode::kSuccess;
    }
    ccReporting().enable();
    if (!remote && !holdsExactly(response, count) && !wholeShortRecord(response))
        return ErrorCode::kWrongByteCount;
    const ipmi::GetSdrReply reply = *ipmi::getSdrReply(response);
    nextId = reply.nextRecordId;
    SdrRecord record;
    std::size_t got = recordBytes(response);
    // A read past a record's end over the network may come back padded.
    if (remote && got >= SdrRecord::kHeaderBytes)
        got = std::min<std::size_t>(got, reply.bytes[4] + SdrRecord::kHeaderBytes);
    std::copy_n(reply.bytes.begin(), got, record.bytes.begin());
    if (record.bodyLength() > SdrRecord::kMaxBodyLength)
        return ErrorCode::kSdrRecordLength;
    record.type = record.bytes[3];
    record.recordLength = static_cast<std::uint16_t>(record.storedLength());
    if (const ErrorCode code = remote ? lanRecordRest(recordId, record, got)
                                      : readRecordRest(reservation, recordId, record);
        code != ErrorCode::kSuccess)
        return code;
    repositoryRecords_.push_back(record);
    return ErrorCode::kSuccess;
}

ErrorCode SDRFile::readSdrRepository(std::uint16_t startId) {
    repositoryRecords_.clear();
    readFailureSaid_ = false;
    startLanPass();
    // A repository found empty earlier in the run may have been written
    // since: a new pass looks again.
    ccReporting().lookAgain();
    // A BMC whose next-record IDs lead back to a record already asked for
    // would keep the walk going forever: the walk ends there.
    std::vector<bool> asked(0x10000, false);
    std::uint16_t recordId = startId;
    for (std::size_t index = 0; recordId != ipmi::kLastSdrRecordId && !asked[recordId]; ++index) {
        asked[recordId] = true;
        if (ccReporting().repositoryEmpty())
            break;
        bool stop = false;
        std::uint16_t nextId = ipmi::kLastSdrRecordId;
        if (const ErrorCode code = readOneRecord(recordId, nextId, stop);
            code != ErrorCode::kSuccess)
            return code;
        if (stop)
            break;
        if (index % 3 == 0 && !quietRead_)
            lib_.print(".");
        recordId = nextId;
    }
    return ErrorCode::kSuccess;
}

} // namespace pellam
