/*
 * Sends one request to the management controller and turns the outcome into an ErrorCode. An mBMC
 * is reached over the SMBus through smbusExchange, and its result is returned as it is. Any other
 * controller goes through kcsExchange with the caller's settle. A failed transfer is reported
 * unless the state is quiet, and a nonzero completion code in the stored response then fails the
 * request.
 */
#include "bmc/cproto.h"

namespace pellam {
namespace {

// Index of the completion code in state_.response, the byte after the two header bytes.
constexpr std::size_t kCompletionCode = 2;

} // namespace

// A zero status is success whatever the interface; otherwise the high byte names the failing KCS
// phase, so status 0x0100 & 0xFF00 selects the write or read case only if it equals that phase
// constant.
ErrorCode exchangeResult(InterfaceKind kind, ExchangeStatus status) {
    if (status == 0)
        return ErrorCode::kSuccess;
    // Over the SMBus the exchange status is the SMBus exchange's own code.
    if (kind == InterfaceKind::Mbmc)
        return fromNumber(status);
    switch (status & 0xFF00) {
    case kWritePhase:
        return ErrorCode::kBmcSendFailed;
    case kReadPhase:
        return ErrorCode::kBmcResponseFailed;
    default:
        return ErrorCode::kBmcResponseUnknown;
    }
}

ErrorCode CProto::sendRequest(std::span<const std::uint8_t> request,
                              std::span<std::uint8_t> response, std::uint16_t& responseLength,
                              Settle settle) {
    // Over the SMBus the controller answers when it is ready: no settle.
    if (run().bmc.interfaceKind == InterfaceKind::Mbmc)
        return smbusExchange(request, response, responseLength);
    const ExchangeStatus status = kcsExchange(request, response, responseLength, settle);
    if (status != 0)
        return state_.quiet() ? ErrorCode::kAlreadyReported
                              : run().report(exchangeResult(InterfaceKind::Kcs, status));
    // The transfer itself worked here, so a nonzero completion code is a refusal by the
    // controller, reported only when not quiet and when ccReporting asks for failures.
    if (state_.response[kCompletionCode] != 0) {
        if (state_.quiet() || !state_.ccReporting.reportsFailures())
            return ErrorCode::kAlreadyReported;
        tracePrint("\n");
        return run().report(ErrorCode::kBadCompletionCode);
    }
    return ErrorCode::kSuccess;
}

} // namespace pellam
