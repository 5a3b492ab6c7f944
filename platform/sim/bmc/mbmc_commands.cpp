#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

// The mini-BMC's configuration memory, its write protection and its OEM
// requests (NetFn 30h), and the OEM configuration query (NetFn 32h).
namespace sim::bmc {

namespace {

constexpr std::size_t kConfigByte = 0x3A;
constexpr std::size_t kPasswordStart = 0x3B;
constexpr std::size_t kPasswordBytes = 16;
constexpr std::uint8_t kProtectionBit = 0x02;
constexpr std::size_t kMaxConfigKey = 12;

bool protectionBitSet(const Bytes& memory) {
    return memory.size() > kConfigByte && (memory[kConfigByte] & kProtectionBit);
}

bool touchesPassword(std::size_t address, std::size_t count) {
    return count > 0 && address < kPasswordStart + kPasswordBytes &&
           address + count > kPasswordStart;
}

// C0h 20h 01h: the 16 access password bytes, only while unprotected (a
// protected mBMC does not give its password away).
Reply readAccessPassword(Runtime& runtime, const Controller&, const Request& request) {
    if (request.data[0] != 0x01)
        return fail(Cc::InvalidField);
    if (mbmcProtected(runtime))
        return fail(Cc::InsufficientPrivilege);
    const Bytes& memory = runtime.state.mbmc.memory;
    if (memory.size() < kPasswordStart + kPasswordBytes)
        return fail(Cc::NotPresent);
    return ok(
        Bytes(memory.begin() + kPasswordStart, memory.begin() + kPasswordStart + kPasswordBytes));
}

// C0h 25h 01h / 00h: direct SMBus access to the mBMC on and off.
Reply smbusAccessSwitch(Runtime& runtime, const Controller&, const Request& request) {
    if (request.data[0] > 1)
        return fail(Cc::InvalidField);
    runtime.smbusAccess = request.data[0] == 1;
    return ok();
}

// NetFn 32h command 10h: the key's characters ask for a board setting; the
// reply is the setting's text. An unknown key is not present.
Reply configQuery(Runtime& runtime, const Controller&, const Request& request) {
    const std::string key(request.data.begin(), request.data.end());
    const auto found = runtime.state.oemConfig.find(key);
    if (found == runtime.state.oemConfig.end())
        return fail(Cc::NotPresent);
    return ok(Bytes(found->second.begin(), found->second.end()));
}

constexpr std::array kCommands{
    Command{netfn::kOemMbmc, 0x20, 1, 1, readAccessPassword},
    Command{netfn::kOemMbmc, 0x25, 1, 1, smbusAccessSwitch},
    Command{netfn::kOemConfig, 0x10, 1, kMaxConfigKey, configQuery},
};

} // namespace

std::span<std::uint8_t> userOnePassword(Runtime& runtime) {
    if (runtime.state.interface == InterfaceKind::Mbmc) {
        Bytes& memory = runtime.state.mbmc.memory;
        if (memory.size() < kPasswordStart + kPasswordBytes)
            memory.resize(kPasswordStart + kPasswordBytes, 0xFF);
        return std::span(memory).subspan(kPasswordStart, kPasswordBytes);
    }
    runtime.state.userPassword.resize(kPasswordBytes, 0);
    return runtime.state.userPassword;
}

bool mbmcProtected(const Runtime& runtime) {
    return protectionBitSet(runtime.state.mbmc.memory) && !runtime.passwordAccepted;
}

Reply mbmcMemoryTransfer(Runtime& runtime, std::size_t readCount,
                         std::span<const std::uint8_t> write) {
    if (write.empty() && readCount == 0)
        return ok(); // presence check
    if (write.size() < 2)
        return fail(Cc::InvalidLength);
    Bytes& memory = runtime.state.mbmc.memory;
    const std::size_t address = le16(write, 0);
    const auto data = write.subspan(2);
    if (address + std::max(readCount, data.size()) > memory.size())
        return fail(Cc::OutOfRange);
    if (mbmcProtected(runtime) && (!data.empty() || touchesPassword(address, readCount)))
        return fail(Cc::InsufficientPrivilege);
    if (!data.empty()) {
        const bool wasProtected = protectionBitSet(memory);
        std::copy(data.begin(), data.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
        // Setting the protection bit locks the memory again until the next
        // accepted password test.
        if (!wasProtected && protectionBitSet(memory))
            runtime.passwordAccepted = false;
        runtime.changed = true;
    }
    const auto from = memory.begin() + static_cast<std::ptrdiff_t>(address);
    return ok(Bytes(from, from + static_cast<std::ptrdiff_t>(readCount)));
}

std::span<const Command> oemCommands() {
    return kCommands;
}

} // namespace sim::bmc
