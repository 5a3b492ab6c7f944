/*
 * Turns raw request bytes into wire-format reply bytes for the simulated BMC. handle() passes each
 * request through the machine's fault rules, which may call Impl::execute to run it normally.
 * execute decodes NetFn/LUN and command, refuses requests under two bytes and, during firmware
 * transfer, anything but Get Device ID and the firmware NetFn, then dispatches over the ten
 * command tables. The Runtime inside Impl holds the volatile state every handler shares, and
 * changed_ accumulates whether any request or counted fault rule altered what the machine file
 * must record.
 */
#include "sim/bmc/bmc_model.h"

#include "sim/bmc/bmc_runtime.h"
#include "sim/bmc/fault_rules.h"
#include "sim/bmc/firmware_transfer.h"

#include <algorithm>
#include <array>

namespace sim {

using namespace bmc;

struct BmcModel::Impl {
    explicit Impl(MachineState& state) : runtime(state) {}

    Runtime runtime;

    Controller self() {
        MachineState& state = runtime.state;
        // The BMC as its own controller: FRU, I2C parts and identity from the machine state,
        // address 20h, and data room of the 32-byte reply minus its three header bytes.
        return {&state.fru, &state.i2c, &state.bmc, 0x20, true, kMaxReplyBytes - 3};
    }

    // In firmware transfer mode only identification and the firmware
    // commands are served.
    bool servedInTransferMode(const Request& request) const {
        return request.netfn == netfn::kFirmware ||
               (request.netfn == netfn::kApp && request.cmd == 0x01);
    }

    Bytes execute(std::span<const std::uint8_t> bytes) {
        Request request;
        // A one-byte request still has its NetFn and LUN decoded so the reply header echoes them;
        // the command stays 0.
        request.netfn = bytes.empty() ? 0 : bytes[0] >> 2;
        request.lun = bytes.empty() ? 0 : bytes[0] & 3;
        request.cmd = bytes.size() < 2 ? 0 : bytes[1];
        Reply reply;
        if (bytes.size() < 2) {
            reply = fail(Cc::InvalidLength);
        } else if (runtime.state.bmc.firmwareTransfer && !servedInTransferMode(request)) {
            reply = fail(Cc::NotInPresentState);
        } else {
            request.data = bytes.subspan(2);
            static const std::array<std::span<const Command>, 10> tables{
                appCommands(), fruCommands(), i2cCommands(), bridgeCommands(),   sdrCommands(),
                selCommands(), pefCommands(), oemCommands(), firmwareCommands(), lanCommands()};
            reply = dispatch(tables, runtime, self(), request);
        }
        // Handlers may leave data behind with an error code; clearing here keeps every error reply
        // to the three header bytes.
        if (reply.cc != 0)
            reply.data.clear();
        Bytes out(3 + reply.data.size());
        // Response NetFn is the request NetFn plus one with the LUN kept, e.g. request byte 18h
        // (NetFn 06h, LUN 0) gives 1Ch.
        out[0] = static_cast<std::uint8_t>((request.netfn + 1) << 2 | request.lun);
        out[1] = request.cmd;
        out[2] = reply.cc;
        std::copy(reply.data.begin(), reply.data.end(), out.begin() + 3);
        return out;
    }
};

BmcModel::BmcModel(MachineState& state) : state_(state), impl_(std::make_unique<Impl>(state)) {}

BmcModel::~BmcModel() = default;

BmcReply BmcModel::handle(std::span<const std::uint8_t> request) {
    bool counted = false;
    BmcReply reply = replyUnderRules(
        state_.faults, request, [&] { return impl_->execute(request); }, counted);
    // A counted-down rule is machine state too: the file must record it.
    changed_ = changed_ || impl_->runtime.changed || counted;
    return reply;
}

void BmcModel::firmwareTransferCommand(std::uint8_t hostCommand,
                                       std::span<const std::uint8_t> data) {
    const auto is = [&](std::span<const std::uint8_t> expected) {
        return std::equal(data.begin(), data.end(), expected.begin(), expected.end());
    };
    // Both the host command and the exact data bytes must match; any other combination leaves the
    // transfer flag as it was.
    if (hostCommand == kTransferEnterHostCommand && is(kMbmcTransferKey))
        state_.bmc.firmwareTransfer = true;
    else if (hostCommand == kTransferExitHostCommand && is(kMbmcTransferExit))
        state_.bmc.firmwareTransfer = false;
}

bool BmcModel::messageWaiting() const {
    return !impl_->runtime.messages.empty();
}

void BmcModel::setSecondsSource(std::uint32_t (*source)(void*), void* context) {
    impl_->runtime.secondsSource = source;
    impl_->runtime.secondsContext = context;
}

} // namespace sim
