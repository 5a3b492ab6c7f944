#include "bmc/cproto.h"
#include "bmc/trace_mask.h"

#include <algorithm>
#include <vector>

namespace pellam {
namespace {

constexpr std::size_t kCompletionCode = 2;
constexpr std::size_t kResponseData = 3;

constexpr std::uint8_t kNetFnApp = 0x18;
constexpr std::uint8_t kMasterWriteRead = 0x52;
constexpr std::uint8_t kMaxMasterRead = 16;
constexpr ExchangeStatus kReadCountTooLarge = 1;
// The read-phase code of an answer shorter than the read count asked for.
constexpr std::uint8_t kShortAnswer = 4;

// The sensor bus device whose conversions need time after every access.
constexpr std::uint8_t kSlowBus = 0x01;
constexpr std::uint8_t kSlowSlave = 0xD0;
constexpr std::uint32_t kSlowDevicePauseMs = 250;

} // namespace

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
    if (state_.response[kCompletionCode] != 0) {
        if (state_.quiet() || !state_.ccReporting.reportsFailures())
            return ErrorCode::kAlreadyReported;
        tracePrint("\n");
        return run().report(ErrorCode::kBadCompletionCode);
    }
    return ErrorCode::kSuccess;
}

ExchangeStatus CProto::masterWriteRead(std::uint8_t slaveAddress, std::uint8_t busId,
                                       std::uint8_t readCount, std::span<std::uint8_t> data,
                                       std::uint8_t writeCount, std::uint8_t& completionCode) {
    if (readCount > kMaxMasterRead)
        return kReadCountTooLarge;
    const std::size_t written = std::min<std::size_t>(writeCount, data.size());
    std::vector<std::uint8_t> request = {kNetFnApp, kMasterWriteRead, busId, slaveAddress,
                                         readCount};
    request.insert(request.end(), data.begin(),
                   data.begin() + static_cast<std::ptrdiff_t>(written));
    const bool trace = run().bmc.trace;
    if (trace)
        tracePrint("\nSnd: " +
                   traceBytes(request, secretRequestBytes(request), TraceLayout::BlankBefore));
    std::array<std::uint8_t, kMessageBufferSize> response{};
    std::uint16_t length = 0;
    // The mBMC takes the same request over the SMBus; its failure codes then
    // stand in for the KCS exchange status.
    const bool mbmc = run().bmc.interfaceKind == InterfaceKind::Mbmc;
    ExchangeStatus status =
        mbmc ? static_cast<ExchangeStatus>(toNumber(smbusExchange(request, response, length)))
             : kcsExchange(request, response, length);
    // An answer without error that holds fewer bytes than were asked for is a
    // failed read: the missing bytes never arrived. One cut short before its
    // completion code has no code at all, whatever was read for it.
    const bool noCode = length < kResponseData;
    if (status == 0 &&
        (noCode || (state_.response[kCompletionCode] == 0 && length < kResponseData + readCount)))
        status = mbmc ? static_cast<ExchangeStatus>(toNumber(ErrorCode::kBmcResponseFailed))
                      : static_cast<ExchangeStatus>(kReadPhase | kShortAnswer);
    if (status == 0 && length > kResponseData)
        std::copy_n(response.begin() + kResponseData,
                    std::min<std::size_t>(length - kResponseData, data.size()), data.begin());
    completionCode = noCode ? 0 : state_.response[kCompletionCode];
    if (trace) {
        const std::span<const std::uint8_t> shown(state_.response.data(),
                                                  std::size_t{readCount} + kResponseData);
        tracePrint("\nRec: " + traceBytes(shown, secretResponseBytes(request, shown.size()),
                                          TraceLayout::BlankBefore));
    }
    if (busId == kSlowBus && slaveAddress == kSlowSlave)
        timing_.delay(kSlowDevicePauseMs);
    return status;
}

} // namespace pellam
