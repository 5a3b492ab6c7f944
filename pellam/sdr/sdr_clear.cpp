// Clearing the SDR repository: Clear SDR Repository with the erase started,
// then its progress polled until the controller reports it complete.
#include "sdr/sdr_file.h"
#include "sdr/sdr_request.h"

namespace pellam {
namespace {

constexpr int kClearAttempts = 4;
// Clear SDR Repository data after the reservation ID: 'C' 'L' 'R', action.
constexpr std::uint8_t kInitiateErase = 0xAA;
constexpr std::uint8_t kEraseStatus = 0x00;
constexpr std::uint8_t kEraseCompleted = 0x01;
constexpr std::size_t kEraseReplyLength = 4; // header and the progress byte
// The progress is asked every 500 ms; a controller still erasing after ten
// seconds of polls has failed this attempt.
constexpr std::uint32_t kPollIntervalMs = 500;
constexpr int kMaxPolls = 20;

} // namespace

// 0 when the controller took the request with completion code 0 (the mBMC's
// transport leaves the completion code to the caller); else 274, with what
// the transport reports already reported.
ErrorCode SDRFile::storageRequest(std::span<const std::uint8_t> request, std::uint16_t& length,
                                  Settle settle) {
    length = 0;
    const ErrorCode result = proto_.sendRequest(request, response_, length, settle);
    if (result != ErrorCode::kSuccess || length < sdr::kResponseHeader || response_[2] != 0)
        return ErrorCode::kAlreadyReported;
    return ErrorCode::kSuccess;
}

// Enter or Exit SDR Repository Update Mode; the answer does not matter.
void SDRFile::updateMode(std::uint8_t command) {
    const std::array<std::uint8_t, 2> request{sdr::kNetFnStorage, command};
    std::uint16_t length = 0;
    storageRequest(request, length);
}

// One attempt: 0, 274, or 128 for a status answer of the wrong size.
ErrorCode SDRFile::clearOnce() {
    std::uint16_t reservation = 0;
    if (reserveRepository(reservation) != ErrorCode::kSuccess)
        return ErrorCode::kAlreadyReported;
    updateMode(sdr::kEnterUpdateMode);
    std::array<std::uint8_t, 8> request{sdr::kNetFnStorage,
                                        sdr::kClearRepository,
                                        static_cast<std::uint8_t>(reservation & 0xFF),
                                        static_cast<std::uint8_t>(reservation >> 8),
                                        'C',
                                        'L',
                                        'R',
                                        kInitiateErase};
    // The erase takes the controller a while before it answers again.
    std::uint16_t length = 0;
    ErrorCode result = storageRequest(request, length, Settle::AfterWrite);
    if (result == ErrorCode::kSuccess && length != kEraseReplyLength)
        result = ErrorCode::kBmcSendFailed;
    request.back() = kEraseStatus;
    for (int polls = 0; result == ErrorCode::kSuccess && response_[3] != kEraseCompleted; ++polls) {
        if (polls == kMaxPolls) {
            result = ErrorCode::kAlreadyReported;
            break;
        }
        proto_.timing().delay(kPollIntervalMs);
        result = storageRequest(request, length);
        if (result == ErrorCode::kSuccess && length != kEraseReplyLength)
            result = ErrorCode::kBmcSendFailed;
    }
    updateMode(sdr::kExitUpdateMode);
    return result;
}

bool SDRFile::clearWithAttempts() {
    for (int attempt = 0; attempt < kClearAttempts; ++attempt) {
        if (clearOnce() == ErrorCode::kSuccess)
            return true;
    }
    return false;
}

ErrorCode SDRFile::clearSdrRepository() {
    lib_.print("Clearing SDR Repository...\n");
    if (!clearWithAttempts())
        return run().report(ErrorCode::kSdrClearFailed);
    return ErrorCode::kSuccess;
}

} // namespace pellam
