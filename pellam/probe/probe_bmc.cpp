// PROBE forms that ask the BMC: which controller answers, the platform's own
// LAN parameter and sensor-bus device, the board configuration query,
// whether a device answers on a bus, and the identity check.
#include "input/hex_parse.h"
#include "ipmi/app_commands.h"
#include "ipmi/detect_bmc.h"
#include "ipmi/master_write_read.h"
#include "ipmi/probe_commands.h"
#include "probe/platform_probe.h"

#include <array>

namespace pellam {
namespace {

// Get LAN Configuration Parameters of channel 3, parameter C3h: a platform
// that does not know it answers "invalid field".
constexpr std::uint8_t kPlatformChannel = 0x03;
constexpr std::uint8_t kPlatformParameter = 0xC3;
// The device whose presence on its bus marks one platform.
constexpr std::uint8_t kPlatformBus = 0x15;
constexpr std::uint8_t kPlatformDevice = 0xD0;

// Each step of the identity check waits this long.
constexpr std::uint32_t kIdentityWaitMs = 60;

// The bus and slave address of PING and DEVICE_ID, hex bytes both.
bool busAndAddress(const PlatformProbe::Call& call, std::uint8_t& bus, std::uint8_t& address) {
    return hexByte(call.arg(1), bus) == ErrorCode::kSuccess &&
           hexByte(call.arg(2), address) == ErrorCode::kSuccess;
}

} // namespace

ErrorCode PlatformProbe::bmcType(Call& call) {
    RunContext& run = lib_.run();
    bool detected = false;
    {
        const QuietTransport quiet(proto_.state());
        detected = detectBmc(proto_) == ErrorCode::kSuccess;
    }
    call.found(true);
    if (!detected)
        addFlag(call, "BMC_NONE");
    else if (run.bmc.interfaceKind == InterfaceKind::Kcs)
        addFlag(call, "BMC_TORVALE");
    else if (proto_.state().smbusSlaveAddress == ipmi::kMbmcSmbusAddress)
        addFlag(call, "BMC_VBMC");
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::zephType(Call& call) {
    const ipmi::Response response = ipmi::exchange(
        proto_, ipmi::GetLanParameter{kPlatformChannel, kPlatformParameter, 0, 0}.request());
    call.found(response.completed() &&
               response.completionCode() != ipmi::CompletionCode::InvalidField);
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::q210bSystem(Call& call) {
    const ipmi::Response response = ipmi::exchange(
        proto_, ipmi::MasterWriteRead{kPlatformBus, kPlatformDevice, 0, {}}.request());
    call.found(response.succeeded());
    return ErrorCode::kSuccess;
}

// The answer must repeat the value: it holds every character of the value,
// and each data byte equals the value's character at its place (past the
// value's end, its terminator). A shorter answer names another setting
// ("CS2400" is not "CS2400-R2"), and one without data names none.
ErrorCode PlatformProbe::bmcConfig(Call& call) {
    const std::string& key = call.arg(1);
    const std::string& value = call.arg(2);
    if (key.size() > ipmi::kMaxConfigKey)
        lib_.say("Key length is too large.");
    if (key.empty())
        lib_.say("Key Length is 0.\n");
    if (value.empty())
        lib_.say("Value Length is 0.\n");
    if (key.empty() || value.empty()) {
        call.found(false);
        return ErrorCode::kSuccess;
    }
    const ipmi::Response response = ipmi::exchange(proto_, ipmi::configQuery(key));
    const auto data = response.data();
    bool equal = response.succeeded() && data.size() >= value.size();
    for (std::size_t i = 0; equal && i < data.size(); ++i)
        equal = data[i] == (i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    call.found(equal);
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::ping(Call& call) {
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    if (!busAndAddress(call, bus, address))
        return ErrorCode::kBadScriptArgument;
    if (lib_.run().bmc.interfaceKind == InterfaceKind::Kcs) {
        std::array<std::uint8_t, 1> nothing{};
        std::uint8_t completion = 0xFF;
        const ExchangeStatus status =
            ipmi::masterWriteRead(proto_, address, bus, 0, nothing, 0, completion);
        call.found(status == 0 && completion == 0);
    } else {
        // The mBMC takes the same request straight over its SMBus exchange.
        const ipmi::Response response =
            ipmi::exchange(proto_, ipmi::MasterWriteRead{bus, address, 0, {}}.request());
        call.found(response.succeeded());
    }
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::devicePresence(Call& call) {
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    if (!busAndAddress(call, bus, address))
        return ErrorCode::kBadScriptArgument;
    if ((address & 1) != 0)
        return ErrorCode::kOddDeviceAddress;
    const ipmi::Response response = ipmi::exchange(
        proto_, ipmi::DevicePresence{lib_.run().bmc.ipmi10Messaging, bus, address}.request());
    call.found(response.succeeded() && response.holds(1));
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::deviceIdentity(Call& call) {
    std::uint8_t channel = 0;
    std::uint8_t address = 0;
    std::array<std::uint8_t, 2> expected{}; // MS byte first
    if (hexByte(call.arg(1), channel) != ErrorCode::kSuccess ||
        hexByte(call.arg(2), address) != ErrorCode::kSuccess ||
        hexBytes(call.arg(3), expected) != ErrorCode::kSuccess)
        return ErrorCode::kBadScriptArgument;
    const auto value = identityValue(channel, address);
    call.found(value && *value == (expected[0] << 8 | expected[1]));
    return ErrorCode::kSuccess;
}

// The product ID of the controller at `address`: the BMC's own, or the one a
// controller on the IPMB answers to a forwarded Get Device ID. A message
// still waiting from earlier is taken off the queue first.
std::optional<std::uint16_t> PlatformProbe::identityValue(std::uint8_t channel,
                                                          std::uint8_t address) {
    BmcTiming& timing = proto_.timing();
    timing.delay(kIdentityWaitMs);
    ipmi::exchange(proto_, ipmi::getMessage(true));
    timing.delay(kIdentityWaitMs);
    // The addresses the BMC itself answers at: its own Get Device ID is asked.
    if (address == ipmi::kBmcAddress || address == ipmi::kMbmcAddress)
        return ipmi::productId(ipmi::exchange(proto_, ipmi::getDeviceId()));
    if (!ipmi::exchange(proto_, ipmi::BridgedGetDeviceId{channel, address}.request()).succeeded())
        return std::nullopt;
    timing.delay(kIdentityWaitMs);
    return ipmi::bridgedProductId(ipmi::exchange(proto_, ipmi::getMessage(true)));
}

} // namespace pellam
