/*
 * Moves the BMC into and out of firmware transfer mode and switches its SMBus access on or off.
 * The path is chosen by the run's interfaceKind. On KCS the current mode is read from Get Device
 * ID first, and the IPMI request goes out only when a change is needed. On the mBMC the key or
 * exit bytes go out as a raw SMBus command, without checking the mode. Both paths send through
 * repeatRequest. Other interface kinds do nothing and succeed.
 */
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
// 3000 one-millisecond ticks are the roughly three seconds the mBMC needs after a transfer
// command.
constexpr std::uint32_t kSmbusSettleTicks = 3000; // millisecond ticks
constexpr std::uint32_t kCycleEnteredMs = 500;
constexpr std::uint32_t kCycleExitedMs = 1000;

// Bit 7 of Get Device ID's firmware revision 1 marks firmware transfer mode.
ErrorCode inTransferMode(CProto& proto, bool& inTransfer) {
    const ipmi::Response reply = ipmi::exchange(proto, ipmi::getDeviceId());
    // On any failure inTransfer is left untouched and the caller must not use it.
    if (!reply.sent())
        return reply.result;
    const auto revision = ipmi::firmwareRevision1(reply);
    if (!revision)
        return ErrorCode::kBmcResponseUnknown;
    inTransfer = (*revision & ipmi::DeviceId::kTransferModeBit) != 0;
    return ErrorCode::kSuccess;
}

// Up to three tries of one request, pausing after each; the last result.
ErrorCode repeatRequest(CProto& proto, std::span<const std::uint8_t> request,
                        std::uint32_t pauseMs) {
    ErrorCode result = ErrorCode::kSuccess;
    // The pause follows every attempt, a successful first one included. Three failures wait three
    // times pauseMs and return the third failure. The response bytes are never looked at.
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

ErrorCode kcsTransfer(CProto& proto, bool enter) {
    bool inTransfer = false;
    if (const ErrorCode test = inTransferMode(proto, inTransfer); test != ErrorCode::kSuccess)
        return test;
    // Already in the wanted mode: success with nothing sent.
    if (inTransfer == enter)
        return ErrorCode::kSuccess;
    const ipmi::Request request = enter ? ipmi::enterFirmwareTransfer(kFirmwareTransferSignature)
                                        : ipmi::exitFirmwareTransfer();
    return repeatRequest(proto, request.bytes(), kKcsPauseMs);
}

// The mBMC takes the key (or the exit bytes) as an SMBus command of its own
// and answers nothing; it needs about three seconds afterwards.
ErrorCode smbusTransfer(CProto& proto, bool enter) {
    TransportState& state = proto.state();
    // The mode lives on the transport's shared state, so it is reset to Request below whatever the
    // result. The settle wait also happens after a failure.
    state.smbusCommandMode =
        enter ? SmbusCommandMode::EnterTransfer : SmbusCommandMode::ExitTransfer;
    const std::span<const std::uint8_t> bytes =
        enter ? std::span<const std::uint8_t>(kMbmcTransferKey)
              : std::span<const std::uint8_t>(kMbmcTransferExit);
    const ErrorCode result = repeatRequest(proto, bytes, kSmbusPauseMs);
    proto.timing().millisecondTicks(kSmbusSettleTicks);
    state.smbusCommandMode = SmbusCommandMode::Request;
    return result;
}

ErrorCode transfer(CProto& proto, bool enter) {
    switch (proto.run().bmc.interfaceKind) {
    case InterfaceKind::Kcs:
        return kcsTransfer(proto, enter);
    case InterfaceKind::Mbmc:
        return smbusTransfer(proto, enter);
    }
    // Interface kinds the switch does not name fall through to a success with nothing sent.
    return ErrorCode::kSuccess;
}

ErrorCode smbusAccess(CProto& proto, bool on) {
    // Both a transport failure and a refusing completion code become kBmcFlashFailed.
    return ipmi::exchange(proto, ipmi::smbusAccess(on)).succeeded() ? ErrorCode::kSuccess
                                                                    : ErrorCode::kBmcFlashFailed;
}

} // namespace

ErrorCode enterFirmwareTransferMode(CProto& proto) {
    return transfer(proto, true);
}

ErrorCode exitFirmwareTransferMode(CProto& proto) {
    return transfer(proto, false);
}

ErrorCode cycleFirmwareTransferMode(CProto& proto) {
    // A failed entry stops before any exit is tried. A failed exit returns without the one-second
    // pause.
    ErrorCode result = enterFirmwareTransferMode(proto);
    if (result != ErrorCode::kSuccess)
        return result;
    proto.timing().delay(kCycleEnteredMs);
    result = exitFirmwareTransferMode(proto);
    if (result == ErrorCode::kSuccess)
        proto.timing().delay(kCycleExitedMs);
    return result;
}

ErrorCode enableSmbusAccess(CProto& proto) {
    return smbusAccess(proto, true);
}

ErrorCode disableSmbusAccess(CProto& proto) {
    return smbusAccess(proto, false);
}

} // namespace pellam
