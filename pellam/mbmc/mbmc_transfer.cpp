#include "mbmc/mbmc_access.h"
#include "mbmc/mbmc_request.h"

#include <vector>

namespace pellam {
namespace {

constexpr int kTransferAttempts = 3;
constexpr std::uint32_t kKcsPauseMs = 50;
constexpr std::uint32_t kSmbusPauseMs = 100;
constexpr std::uint32_t kSmbusSettleTicks = 3000; // millisecond ticks
constexpr std::uint32_t kCycleEnteredMs = 500;
constexpr std::uint32_t kCycleExitedMs = 1000;

// Get Device ID; bit 7 of firmware revision 1 (response data byte 2) marks
// firmware transfer mode.
constexpr std::array<std::uint8_t, 2> kGetDeviceId{0x18, 0x01};
constexpr std::size_t kFirmwareRevision1 = 2;
constexpr std::uint8_t kTransferModeBit = 0x80;

// NetFn Firmware (wire byte 20h): command 00h enters with the signature, 04h leaves.
constexpr std::uint8_t kNetFnFirmware = 0x20; // NetFn 08h, LUN 0
constexpr std::uint8_t kEnterTransfer = 0x00;
constexpr std::uint8_t kExitTransfer = 0x04;

// OEM request NetFn 30h, command 25h: data 01h enables, 00h disables.
constexpr std::uint8_t kNetFnOem = 0xC0;
constexpr std::uint8_t kSmbusAccess = 0x25;

ErrorCode inTransferMode(RunContext& run, bool& inTransfer) {
    const SpecialReply reply = specialRequest(run, kGetDeviceId);
    if (reply.result != ErrorCode::kSuccess)
        return reply.result;
    if (!reply.answered || reply.data.size() <= kFirmwareRevision1)
        return ErrorCode::kBmcResponseUnknown;
    inTransfer = (reply.data[kFirmwareRevision1] & kTransferModeBit) != 0;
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
    std::vector<std::uint8_t> request{kNetFnFirmware, enter ? kEnterTransfer : kExitTransfer};
    if (enter)
        request.insert(request.end(), kFirmwareTransferSignature.begin(),
                       kFirmwareTransferSignature.end());
    return repeatRequest(run, request, kKcsPauseMs);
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

ErrorCode smbusAccess(RunContext& run, std::uint8_t on) {
    const std::array<std::uint8_t, 3> request{kNetFnOem, kSmbusAccess, on};
    return succeeded(specialRequest(run, request)) ? ErrorCode::kSuccess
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
    return smbusAccess(run, 0x01);
}

ErrorCode disableSmbusAccess(RunContext& run) {
    return smbusAccess(run, 0x00);
}

} // namespace pellam
