#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

// Device identification and user passwords (NetFn Application).
namespace sim::bmc {

namespace {

constexpr std::uint8_t kTransferModeBit = 0x80;
constexpr std::uint8_t kPasswordTestFailed = 0x80;
constexpr std::size_t kPasswordBytes = 16;
constexpr std::size_t kLongPasswordBytes = 20; // user ID bit 7 set

enum class PasswordOperation : std::uint8_t { Disable = 0, Enable = 1, Set = 2, Test = 3 };

// Byte-wise compare of the sent password with the stored one, zero-padded.
bool samePassword(std::span<const std::uint8_t> sent, std::span<const std::uint8_t> stored) {
    for (std::size_t i = 0; i < std::max(sent.size(), stored.size()); ++i) {
        const std::uint8_t a = i < sent.size() ? sent[i] : 0;
        const std::uint8_t b = i < stored.size() ? stored[i] : 0;
        if (a != b)
            return false;
    }
    return true;
}

Reply setUserPassword(Runtime& runtime, const Controller&, const Request& request) {
    const std::uint8_t user = request.data[0] & 0x3F;
    const auto operation = static_cast<PasswordOperation>(request.data[1] & 0x03);
    const auto password = request.data.subspan(2);
    if (user != 1)
        return fail(Cc::InvalidField);
    if (operation == PasswordOperation::Disable || operation == PasswordOperation::Enable)
        return password.empty() ? ok() : fail(Cc::InvalidLength);
    const std::size_t expected = (request.data[0] & 0x80) ? kLongPasswordBytes : kPasswordBytes;
    if (password.size() != expected)
        return fail(Cc::InvalidLength);
    const auto stored = userOnePassword(runtime);
    if (operation == PasswordOperation::Test) {
        if (!samePassword(password, stored))
            return fail(kPasswordTestFailed);
        runtime.passwordAccepted = true;
        return ok();
    }
    // The mBMC's password lies in its protected memory.
    if (runtime.state.interface == InterfaceKind::Mbmc && mbmcProtected(runtime))
        return fail(Cc::InsufficientPrivilege);
    std::copy_n(password.begin(), stored.size(), stored.begin());
    runtime.changed = true;
    return ok();
}

// Get Message Flags: bit 0 = a message waits in the receive queue.
Reply getMessageFlags(Runtime& runtime, const Controller&, const Request&) {
    return ok({static_cast<std::uint8_t>(runtime.messages.empty() ? 0x00 : 0x01)});
}

constexpr std::array kCommands{
    Command{netfn::kApp, 0x01, 0, 0, getDeviceId},
    Command{netfn::kApp, 0x31, 0, 0, getMessageFlags},
    Command{netfn::kApp, 0x47, 2, 2 + kLongPasswordBytes, setUserPassword},
};

} // namespace

// Device ID, device revision, firmware revision 1 (bit 7: transfer mode) and
// 2, IPMI version, additional device support, manufacturer ID (3 bytes, LS
// byte first), product ID (2 bytes, LS byte first).
Reply getDeviceId(Runtime&, const Controller& target, const Request&) {
    const BmcIdentity& id = *target.identity;
    Bytes data{id.deviceId,
               id.deviceRevision,
               static_cast<std::uint8_t>((id.firmwareMajor & 0x7F) |
                                         (id.firmwareTransfer ? kTransferModeBit : 0)),
               id.firmwareMinor,
               id.ipmiVersion,
               id.additionalSupport};
    for (int shift = 0; shift < 24; shift += 8)
        data.push_back(static_cast<std::uint8_t>(id.manufacturerId >> shift));
    putLe16(data, id.productId);
    return ok(std::move(data));
}

std::span<const Command> appCommands() {
    return kCommands;
}

} // namespace sim::bmc
