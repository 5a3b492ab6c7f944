// Reading the SDR repository record by record with Get SDR.
#include "sdr/sdr_file.h"
#include "sdr/sdr_request.h"

#include <algorithm>
#include <vector>

namespace pellam {
namespace {

constexpr std::uint8_t kPieceBytes = 16;
// Get SDR data: next record ID (2 bytes, LS first), then the bytes asked for.
constexpr std::size_t kNextIdBytes = 2;

std::uint8_t firstReadCount(const RunContext& run) {
    return run.bmc.newFormat ? static_cast<std::uint8_t>(SdrRecord::kHeaderBytes) : kPieceBytes;
}

} // namespace

ErrorCode SDRFile::reserveRepository(std::uint16_t& reservation) {
    const std::array<std::uint8_t, 2> request{sdr::kNetFnStorage, sdr::kReserveRepository};
    std::uint16_t length = 0;
    if (proto_.sendRequest(request, response_, length) != ErrorCode::kSuccess ||
        length < sdr::kResponseHeader + 2)
        return ErrorCode::kAlreadyReported;
    reservation = static_cast<std::uint16_t>(response_[3] | response_[4] << 8);
    return ErrorCode::kSuccess;
}

ErrorCode SDRFile::getSdr(std::uint16_t reservation, std::uint16_t recordId, std::uint8_t offset,
                          std::uint8_t count, std::uint16_t& length) {
    const std::array<std::uint8_t, 8> request{sdr::kNetFnStorage,
                                              sdr::kGetSdr,
                                              static_cast<std::uint8_t>(reservation & 0xFF),
                                              static_cast<std::uint8_t>(reservation >> 8),
                                              static_cast<std::uint8_t>(recordId & 0xFF),
                                              static_cast<std::uint8_t>(recordId >> 8),
                                              offset,
                                              count};
    const ErrorCode result = proto_.sendRequest(request, response_, length);
    // The mBMC's transport hands back refusals as answers.
    if (result == ErrorCode::kSuccess && (length < sdr::kResponseHeader || response_[2] != 0))
        return ErrorCode::kAlreadyReported;
    return result;
}

// The rest of a record after its first piece, 16 bytes at a time.
ErrorCode SDRFile::readRecordRest(std::uint16_t reservation, std::uint16_t recordId,
                                  SdrRecord& record) {
    const std::size_t total = record.storedLength();
    for (std::size_t offset = firstReadCount(run()); offset < total; offset += kPieceBytes) {
        const auto count =
            static_cast<std::uint8_t>(std::min<std::size_t>(kPieceBytes, total - offset));
        std::uint16_t length = 0;
        if (getSdr(reservation, recordId, static_cast<std::uint8_t>(offset), count, length) !=
            ErrorCode::kSuccess)
            return ErrorCode::kBmcSendFailed;
        if (length != count + sdr::kResponseHeader + kNextIdBytes)
            return ErrorCode::kReadingSdrRecord;
        std::copy_n(response_.begin() + sdr::kResponseHeader + kNextIdBytes, count,
                    record.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return ErrorCode::kSuccess;
}

// One record at `recordId`; `nextId` receives the ID of the record after it.
// Sets `stop` when the repository turned out to be empty.
ErrorCode SDRFile::readOneRecord(std::uint16_t recordId, std::uint16_t& nextId, bool& stop) {
    RunContext& run = this->run();
    std::uint16_t reservation = 0;
    if (reserveRepository(reservation) != ErrorCode::kSuccess)
        return ErrorCode::kBmcResponseFailed;
    const std::uint8_t count = firstReadCount(run);
    std::uint16_t length = 0;
    if (getSdr(reservation, recordId, 0, count, length) != ErrorCode::kSuccess) {
        if (!ccReporting().notYetEnabled())
            return ErrorCode::kBmcResponseFailed;
        lib_.print("\nNo Sensor Data Records found on the server \n");
        ccReporting().markRepositoryEmpty();
        stop = true;
        return ErrorCode::kSuccess;
    }
    ccReporting().enable();
    if (length != count + sdr::kResponseHeader + kNextIdBytes)
        return ErrorCode::kWrongByteCount;
    nextId = static_cast<std::uint16_t>(response_[3] | response_[4] << 8);
    SdrRecord record;
    std::copy_n(response_.begin() + sdr::kResponseHeader + kNextIdBytes, count,
                record.bytes.begin());
    if (record.bodyLength() > SdrRecord::kMaxBodyLength)
        return ErrorCode::kSdrRecordLength;
    record.type = record.bytes[3];
    record.recordLength = static_cast<std::uint16_t>(record.storedLength());
    if (const ErrorCode code = readRecordRest(reservation, recordId, record);
        code != ErrorCode::kSuccess)
        return code;
    repositoryRecords_.push_back(record);
    return ErrorCode::kSuccess;
}

ErrorCode SDRFile::readSdrRepository(std::uint16_t startId) {
    repositoryRecords_.clear();
    // A repository found empty earlier in the run may have been written
    // since: a new pass looks again.
    ccReporting().lookAgain();
    // A BMC whose next-record IDs lead back to a record already asked for
    // would keep the walk going forever: the walk ends there.
    std::vector<bool> asked(0x10000, false);
    std::uint16_t recordId = startId;
    for (std::size_t index = 0; recordId != sdr::kLastRecordId && !asked[recordId]; ++index) {
        asked[recordId] = true;
        if (ccReporting().repositoryEmpty())
            break;
        bool stop = false;
        std::uint16_t nextId = sdr::kLastRecordId;
        if (const ErrorCode code = readOneRecord(recordId, nextId, stop);
            code != ErrorCode::kSuccess)
            return code;
        if (stop)
            break;
        if (index % 3 == 0)
            lib_.print(".");
        recordId = nextId;
    }
    return ErrorCode::kSuccess;
}

} // namespace pellam
