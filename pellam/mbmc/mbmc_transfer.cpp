#include "bmc/cproto.h"
#include "ipmi/app_commands.h"
#include "ipmi/oem_commands.h"
#include "mbmc/mbmc_access.h"

#include <vector>

namespace pellam {
namespace {

constexpr int kTransferAttempts = 3;
constexpr std::uint32_t kKcsPauseMs = 50;
constexpr std::uint32_t kSmbusPauseMs = 100;
constexpr std::uint32_t kSmbusSettleTicks = 3000; // millisecond ticks
constexpr std::uint32_t kCycleEnteredMs = 500;
constexpr std::uint32_t kCycleExitedMs = 1000;

// Bit 7 of Get Device ID's firmware revision 1 marks firmware transfer mode.
ErrorCode inTransferMode(RunContext& run, bool& inTransfer) {
    CProto proto(run);
    const ipmi::Response reply = ipmi::exchange(proto, ipmi::getDeviceId());
    if (!reply.sent())
        return reply.result;
    const auto revision = ipmi::firmwareRevision1(reply);
    if (!revision)
        return ErrorCode::kBmcResponseUnknown;
    inTransfer = (*revision & ipmi::DeviceId::kTransferModeBit) != 0;
    return ErrorCode::kSuccess;
}

// Up to three tries of one request, pausing after each; the last result.
ErrorCode repeatRequest(RunContext& run, std::span<const std::uint8_t> request,
                        std::uint32_t pauseMs) {
    CProto proto(run);
    ErrorCode result = ErrorCode::kSuccess;
    for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
        std::array<std::uint8_t, kMessageBufferSize> response{};
        std::uint16_t length = 0;
        result = proto.sendRequest(request, response, length);
        proto.timing().delay(pauseMs);
        if (result == ErrorCode::kSuccess)
            break;
    }
    return result;
}

ErrorCode kcsTransfer(RunContext& run, bool enter) {
    bool inTransfer = false;
    if (const ErrorCode test = inTransferMode(run, inTransfer); test != ErrorCode::kSuccess)
        return test;
    if (inTransfer == enter)
        return ErrorCode::kSuccess;
    const ipmi::Request request = enter ? ipmi::enterFirmwareTransfer(kFirmwareTransferSignature)
                                        : ipmi::exitFirmwareTransfer();
    return repeatRequest(run, request.bytes(), kKcsPauseMs);
}

// The mBMC takes the key (or the exit bytes) as an SMBus command of its own
// and answers nothing; it needs about three seconds afterwards.
ErrorCode smbusTransfer(RunContext& run, bool enter) {
    run.transport.smbusCommandMode =
        enter ? SmbusCommandMode::EnterTransfer : SmbusCommandMode::ExitTransfer;
    const std::span<const std::uint8_t> bytes =
        enter ? std::span<const std::uint8_t>(kMbmcTransferKey)
              : std::span<const std::uint8_t>(kMbmcTransferExit);
    const ErrorCode result = repeatRequest(run, bytes, kSmbusPauseMs);
    CProto(run).timing().millisecondTicks(kSmbusSettleTicks);
    run.transport.smbusCommandMode = SmbusCommandMode::Request;
    return result;
}

ErrorCode transfer(RunContext& run, bool enter) {
    switch (run.bmc.interfaceKind) {
    case InterfaceKind::Kcs:
        return kcsTransfer(run, enter);
    case InterfaceKind::Mbmc:
        return smbusTransfer(run, enter);
    }
    return ErrorCode::kSuccess;
}

ErrorCode smbusAccess(RunContext& run, bool on) {
    CProto proto(run);
    return ipmi::exchange(proto, ipmi::smbusAccess(on)).succeeded() ? ErrorCode::kSuccess
                                                                    : ErrorCode::kBmcFlashFailed;
}

} // namespace

ErrorCode enterFirmwareTransferMode(RunContext& run) {
    return transfer(run, true);
}

ErrorCode exitFirmwareTransferMode(RunContext& run) {
    return transfer(run, false);
}

ErrorCode cycleFirmwareTransferMode(RunContext& run) {
    ErrorCode result = enterFirmwareTransferMode(run);
    if (result != ErrorCode::kSuccess)
        return result;
    CProto(run).timing().delay(kCycleEnteredMs);
    result = exitFirmwareTransferMode(run);
    if (result == ErrorCode::kSuccess)
        CProto(run).timing().delay(kCycleExitedMs);
    return result;
}

ErrorCode enableSmbusAccess(RunContext& run) {
    return smbusAccess(run, true);
}

ErrorCode disableSmbusAccess(RunContext& run) {
    return smbusAccess(run, false);
}

} // namespace pellam
