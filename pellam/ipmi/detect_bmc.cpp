#include "ipmi/detect_bmc.h"

#include "bmc/cproto.h"
#include "ipmi/app_commands.h"

#include <algorithm>
#include <array>

namespace pellam {
namespace {

constexpr std::uint16_t kKcsStatusPort = 0xCA3;
constexpr std::uint16_t kKcsDataPort = 0xCA2;
constexpr std::uint8_t kFloatingBus = 0xFF;

// The chipset SMBus host controller: PCI bus 0, device 31, function 3, its
// I/O base in configuration register 20h (the low 5 bits are flags).
constexpr std::uint8_t kSmbusDevice = 31;
constexpr std::uint8_t kSmbusFunction = 3;
constexpr std::uint8_t kSmbusBaseRegister = 0x20;
constexpr std::uint16_t kBaseMask = 0xFFE0;
constexpr std::uint8_t kPciSuccess = 0x00;
// What a configuration read of an absent PCI function returns.
constexpr std::uint16_t kNoFunction = 0xFFFF;

// IPMI versions (minor nibble high) that use the 1.0 message-forwarding
// commands and the new description formats: 1.0, 1.5 and 2.0.
constexpr std::array<std::uint8_t, 3> kNewFormatVersions = {0x01, 0x51, 0x02};

bool findInterface(CProto& proto) {
    RunContext& run = proto.run();
    BmcPlatform& machine = *run.bmcMachine;
    // The operating system's driver speaks to a BMC on its system interface.
    if (machine.ipmi != nullptr) {
        run.bmc.interfaceKind = InterfaceKind::Kcs;
        return true;
    }
    if (machine.ports.in8(kKcsStatusPort) != kFloatingBus ||
        machine.ports.in8(kKcsDataPort) != kFloatingBus) {
        run.bmc.interfaceKind = InterfaceKind::Kcs;
        return true;
    }
    if (!findSmbusController(proto))
        return false;
    run.bmc.interfaceKind = InterfaceKind::Mbmc;
    proto.state().smbusSlaveAddress = ipmi::kMbmcSmbusAddress;
    return true;
}

ErrorCode identify(CProto& proto) {
    RunContext& run = proto.run();
    const ipmi::Response response = ipmi::exchange(proto, ipmi::getDeviceId());
    // A reply too short to hold the IPMI version identifies nothing.
    const auto id = ipmi::deviceIdReply(response);
    if (!id || !response.succeeded())
        return ErrorCode::kAlreadyReported;
    const std::uint8_t version = id->ipmiVersion;
    if (std::find(kNewFormatVersions.begin(), kNewFormatVersions.end(), version) !=
        kNewFormatVersions.end()) {
        run.bmc.ipmi10Messaging = true;
        run.bmc.newFormat = true;
    } else {
        run.bmc.newFormat = false;
    }
    return ErrorCode::kSuccess;
}

} // namespace

bool findSmbusController(CProto& proto) {
    const platform::PciBiosWord word = proto.run().bmcMachine->bios.pciReadConfigWord(
        0, kSmbusDevice, kSmbusFunction, kSmbusBaseRegister);
    // A board without that function answers the call with FFFFh: no controller.
    const bool present = word.status == kPciSuccess && word.value != kNoFunction;
    TransportState& state = proto.state();
    state.smbusBase = present ? word.value & kBaseMask : 0;
    return state.smbusBase != 0;
}

ErrorCode detectBmc(CProto& proto) {
    RunContext& run = proto.run();
    const QuietTransport quiet(proto.state());
    // A failed detection leaves the interface kind as it was: a board whose
    // SMBus controller has no mBMC behind it, or whose KCS registers do not
    // answer, must not be taken for a mini-BMC board (usage text, /D TBL).
    const InterfaceKind previousKind = run.bmc.interfaceKind;
    const ErrorCode result = findInterface(proto) ? identify(proto) : ErrorCode::kAlreadyReported;
    if (result != ErrorCode::kSuccess)
        run.bmc.interfaceKind = previousKind;
    // The kind of controller that answered, none when detection failed.
    run.bmc.bmcKind = BmcKind::None;
    if (result == ErrorCode::kSuccess)
        run.bmc.bmcKind =
            run.bmc.interfaceKind == InterfaceKind::Kcs ? BmcKind::Bmc : BmcKind::Mbmc;
    return result;
}

} // namespace pellam
