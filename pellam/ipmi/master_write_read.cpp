#include "ipmi/master_write_read.h"

#include "bmc/trace_mask.h"
#include "ipmi/app_commands.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pellam::ipmi {
namespace {

constexpr std::uint8_t kMaxMasterRead = 16;
constexpr ExchangeStatus kReadCountTooLarge = 1;
// The read-phase code of an answer shorter than the read count asked for.
constexpr std::uint8_t kShortAnswer = 4;

// The sensor bus device whose conversions need time after every access.
constexpr std::uint8_t kSlowBus = 0x01;
constexpr std::uint8_t kSlowSlave = 0xD0;
constexpr std::uint32_t kSlowDevicePauseMs = 250;

// The exchange over the interface in use: the mBMC takes the same request
// over the SMBus, its failure codes then standing in for the KCS exchange
// status.
ExchangeStatus rawExchange(CProto& proto, std::span<const std::uint8_t> request,
                           Response& response) {
    if (proto.run().bmc.interfaceKind == InterfaceKind::Mbmc)
        return static_cast<ExchangeStatus>(
            toNumber(proto.smbusExchange(request, response.bytes, response.length)));
    return proto.kcsExchange(request, response.bytes, response.length);
}

// An answer without error that holds fewer bytes than were asked for is a
// failed read: the missing bytes never arrived. One cut short before its
// completion code has no code at all, whatever was read for it.
ExchangeStatus shortAnswerStatus(CProto& proto) {
    return proto.run().bmc.interfaceKind == InterfaceKind::Mbmc
               ? static_cast<ExchangeStatus>(toNumber(ErrorCode::kBmcResponseFailed))
               : static_cast<ExchangeStatus>(kReadPhase | kShortAnswer);
}

} // namespace

ExchangeStatus masterWriteRead(CProto& proto, std::uint8_t slaveAddress, std::uint8_t busId,
                               std::uint8_t readCount, std::span<std::uint8_t> data,
                               std::uint8_t writeCount, std::uint8_t& completionCode) {
    if (readCount > kMaxMasterRead)
        return kReadCountTooLarge;
    const std::size_t written = std::min<std::size_t>(writeCount, data.size());
    const std::vector<std::uint8_t> request =
        MasterWriteRead{busId, slaveAddress, readCount, data.first(written)}.request().bytes();
    const bool trace = proto.run().bmc.trace;
    if (trace)
        proto.tracePrint(
            "\nSnd: " + traceBytes(request, secretRequestBytes(request), TraceLayout::BlankBefore));
    Response response;
    ExchangeStatus status = rawExchange(proto, request, response);
    const bool noCode = !response.answered();
    if (status == 0 &&
        (noCode || (response.bytes[2] == 0 && response.length < Response::kHeader + readCount)))
        status = shortAnswerStatus(proto);
    if (status == 0 && response.length > Response::kHeader)
        std::copy_n(response.bytes.begin() + Response::kHeader,
                    std::min<std::size_t>(response.length - Response::kHeader, data.size()),
                    data.begin());
    completionCode = noCode ? 0 : response.bytes[2];
    if (trace) {
        const std::span<const std::uint8_t> shown(response.bytes.data(),
                                                  std::size_t{readCount} + Response::kHeader);
        proto.tracePrint("\nRec: " + traceBytes(shown, secretResponseBytes(request, shown.size()),
                                                TraceLayout::BlankBefore));
    }
    if (busId == kSlowBus && slaveAddress == kSlowSlave)
        proto.timing().delay(kSlowDevicePauseMs);
    return status;
}

} // namespace pellam::ipmi
