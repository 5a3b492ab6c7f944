/*
 * Builds the requests for PEF configuration, the mBMC's OEM password and SMBus switches, and
 * firmware transfer mode, and parses the password answer; each builder only packs bytes, and
 * sending is left to exchange.
 */
#include "ipmi/oem_commands.h"

#include <algorithm>

namespace pellam::ipmi {

Request setPefParameters(std::span<const std::uint8_t> parameter) {
    return {kNetFnSensorEvent, kSetPefParameters, ByteWriter().bytes(parameter).take()};
}

Request readMbmcPassword() {
    return {kNetFnOem, kOemPassword, {0x01}};
}

// Needs completion code 0 and at least 16 data bytes; any bytes past the sixteenth are ignored.
std::optional<std::array<std::uint8_t, 16>> mbmcPassword(const Response& response) {
    if (!response.succeeded() || response.data().size() < 16)
        return std::nullopt;
    std::array<std::uint8_t, 16> password{};
    std::copy_n(response.data().begin(), password.size(), password.begin());
    return password;
}

Request smbusAccess(bool on) {
    return {kNetFnOem, kOemSmbusAccess, {static_cast<std::uint8_t>(on ? 0x01 : 0x00)}};
}

Request enterFirmwareTransfer(std::span<const std::uint8_t> signature) {
    return {kNetFnFirmware, kEnterFirmwareTransfer, ByteWriter().bytes(signature).take()};
}

Request exitFirmwareTransfer() {
    return {kNetFnFirmware, kExitFirmwareTransfer, {}};
}

} // namespace pellam::ipmi
