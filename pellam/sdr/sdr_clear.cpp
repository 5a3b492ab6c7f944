// Clearing the SDR repository: Clear SDR Repository with the erase started,
// then its progress polled until the controller reports it complete.
#include "ipmi/sdr_commands.h"
#include "sdr/sdr_file.h"

namespace pellam {
namespace {

constexpr int kClearAttempts = 4;
// The progress is asked every 500 ms; a controller still erasing after ten
// seconds of polls has failed this attempt.
constexpr std::uint32_t kPollIntervalMs = 500;
constexpr int kMaxPolls = 20;

} // namespace

// 0 when the controller took the request with completion code 0 (the mBMC's
// transport leaves the completion code to the caller); else kAlreadyReported, with what
// the transport reports already reported.
ErrorCode SDRFile::storageRequest(const ipmi::Request& request, ipmi::Response& response,
                                  Settle settle) {
    response = ipmi::exchange(proto_, request, settle);
    return response.succeeded() ? ErrorCode::kSuccess : ErrorCode::kAlreadyReported;
}

// Enter or Exit SDR Repository Update Mode; the answer does not matter.
void SDRFile::updateMode(const ipmi::Request& request) {
    ipmi::Response response;
    storageRequest(request, response);
}

// One Clear SDR Repository request: 0 with the erase progress, kAlreadyReported, or kBmcSendFailed
// for an answer of the wrong size.
ErrorCode SDRFile::clearRequest(std::uint16_t reservation, ipmi::ClearAction action,
                                std::uint8_t& progress) {
    // The erase takes the controller a while before it answers again.
    const Settle settle =
        action == ipmi::ClearAction::InitiateErase ? Settle::AfterWrite : Settle::No;
    ipmi::Response response;
    if (storageRequest(ipmi::clearSdrRepository(reservation, action), response, settle) !=
        ErrorCode::kSuccess)
        return ErrorCode::kAlreadyReported;
    const auto answered = ipmi::eraseProgress(response);
    if (!answered)
        return ErrorCode::kBmcSendFailed;
    progress = *answered;
    return ErrorCode::kSuccess;
}

// One attempt: 0, kAlreadyReported, or kBmcSendFailed for a status answer of the wrong size.
ErrorCode SDRFile::clearOnce() {
    std::uint16_t reservation = 0;
    if (reserveRepository(reservation) != ErrorCode::kSuccess)
        return ErrorCode::kAlreadyReported;
    updateMode(ipmi::enterSdrUpdateMode());
    std::uint8_t progress = 0;
    ErrorCode result = clearRequest(reservation, ipmi::ClearAction::InitiateErase, progress);
    for (int polls = 0; result == ErrorCode::kSuccess && progress != ipmi::kEraseCompleted;
         ++polls) {
        if (polls == kMaxPolls) {
            result = ErrorCode::kAlreadyReported;
            break;
        }
        proto_.timing().delay(kPollIntervalMs);
        result = clearRequest(reservation, ipmi::ClearAction::EraseStatus, progress);
    }
    updateMode(ipmi::exitSdrUpdateMode());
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
    RunContext& run = this->run();
    const std::size_t index = run.record.open(TargetKind::Sdr, {});
    TargetRecord& target = run.record.at(index);
    target.mbmc = run.bmc.interfaceKind == InterfaceKind::Mbmc;
    target.action = TargetAction::Clear;
    const ActiveTarget active(run.record, index);
    if (const ErrorCode saved = backUpRepository(); saved != ErrorCode::kSuccess)
        return saved;
    lib_.print("Clearing SDR Repository...\n");
    if (!clearWithAttempts()) {
        const ErrorCode failed = run.report(ErrorCode::kSdrClearFailed);
        sayDamage("could not be cleared");
        return failed;
    }
    target.written = true;
    return ErrorCode::kSuccess;
}

} // namespace pellam
