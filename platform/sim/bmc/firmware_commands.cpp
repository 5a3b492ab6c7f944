#include "sim/bmc/bmc_runtime.h"
#include "sim/bmc/firmware_transfer.h"

#include <algorithm>
#include <array>

// Firmware transfer mode over KCS (NetFn Firmware). While it lasts Get Device
// ID reports firmware revision 1 bit 7 and other requests answer D5h.
namespace sim::bmc {

namespace {

Reply enterTransferMode(Runtime& runtime, const Controller&, const Request& request) {
    if (!std::equal(request.data.begin(), request.data.end(), kFirmwareSignature.begin(),
                    kFirmwareSignature.end()))
        return fail(Cc::InvalidField);
    runtime.state.bmc.firmwareTransfer = true;
    return ok();
}

Reply exitTransferMode(Runtime& runtime, const Controller&, const Request&) {
    if (!runtime.state.bmc.firmwareTransfer)
        return fail(Cc::NotInPresentState);
    runtime.state.bmc.firmwareTransfer = false;
    return ok();
}

constexpr std::array kCommands{
    Command{netfn::kFirmware, 0x00, kFirmwareSignature.size(), kFirmwareSignature.size(),
            enterTransferMode},
    Command{netfn::kFirmware, 0x04, 0, 0, exitTransferMode},
};

} // namespace

std::span<const Command> firmwareCommands() {
    return kCommands;
}

} // namespace sim::bmc
