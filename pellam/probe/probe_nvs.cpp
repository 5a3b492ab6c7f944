// PROBE forms that read a FRU device's common header: by device ID, or by
// NVS type and address (with LUN, or with controller and LUN).
#include "core/ipmi_numbers.h"
#include "fru/fru_device_reader.h"
#include "input/hex_parse.h"
#include "probe/platform_probe.h"

namespace pellam {
namespace {

constexpr std::uint8_t kMaxLun = 3;
constexpr std::uint8_t kBmcBus = ipmi::kOwnFruBus;
constexpr std::uint8_t kMbmcBus = ipmi::kIpmbBus;
using ipmi::kBmcAddress;
using ipmi::kMbmcAddress;

bool parsed(std::string_view text, std::uint8_t& out) {
    return hexByte(text, out) == ErrorCode::kSuccess;
}

// Types a header can be read from by address.
bool addressable(NvsType type) {
    return type != NvsType::Processor && type != NvsType::Slot2Cpu && type != NvsType::Unknown;
}

// On the BMC's own bus only the BMC (or the mBMC) answers.
bool bmcAddressOk(std::uint8_t address) {
    return address == kBmcAddress || address == kMbmcAddress;
}

void address(FruTarget& target, std::uint8_t bus, std::uint8_t device) {
    target.bus = bus;
    target.addresses[0] = device;
    target.addresses[1] = 0x00;
}

} // namespace

void PlatformProbe::readHeader(Call& call, const FruTarget& target) {
    std::array<std::uint8_t, fru_header::kSize> header{};
    call.found(ReadCommonHeader(fru_, target, header) == ErrorCode::kSuccess);
}

ErrorCode PlatformProbe::deviceHeader(Call& call) {
    FruTarget target = defaultFruTarget(lib_.run());
    if (!parsed(call.arg(1), target.deviceId))
        return ErrorCode::kInvalidDeviceId;
    readHeader(call, target);
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::nvsByAddress(Call& call) {
    std::uint8_t bus = 0;
    std::uint8_t device = 0;
    if (!parsed(call.arg(1), bus) || !parsed(call.arg(2), device))
        return ErrorCode::kBadScriptArgument;
    if ((device & 1) != 0)
        return ErrorCode::kOddDeviceAddress;
    const NvsType type = nvsTypeFromName(call.arg(0));
    if (!addressable(type))
        return ErrorCode::kBadScriptArgument;
    if (type == NvsType::ImbDevice && (bus == kBmcBus || bus == kMbmcBus) && !bmcAddressOk(device))
        return ErrorCode::kInvalidBmcAddress;
    FruTarget target = defaultFruTarget(lib_.run());
    target.nvsType = type;
    address(target, bus, device);
    readHeader(call, target);
    return ErrorCode::kSuccess;
}

// A wrong LUN, bus or address is the result, but the header is read all the
// same (with the values as parsed).
ErrorCode PlatformProbe::nvsByLun(Call& call) {
    ErrorCode failure = ErrorCode::kSuccess;
    const auto note = [&failure](ErrorCode code) {
        if (failure == ErrorCode::kSuccess)
            failure = code;
    };
    std::uint8_t lun = 0;
    std::uint8_t bus = 0;
    std::uint8_t device = 0;
    if (!parsed(call.arg(1), lun) || lun > kMaxLun)
        note(ErrorCode::kInvalidLun);
    if (!parsed(call.arg(2), bus))
        note(ErrorCode::kInvalidBusAddress);
    if (!parsed(call.arg(3), device))
        note(ErrorCode::kInvalidDeviceAddress);
    else if ((device & 1) != 0)
        note(ErrorCode::kOddDeviceAddress);
    const NvsType type = nvsTypeFromName(call.arg(0));
    if (!addressable(type))
        return ErrorCode::kBadScriptArgument;
    // Here only bus FFh is the BMC's own.
    if (type == NvsType::ImbDevice && bus == kBmcBus && !bmcAddressOk(device))
        note(ErrorCode::kInvalidBmcAddress);
    FruTarget target = defaultFruTarget(lib_.run());
    target.nvsType = type;
    target.lun = lun <= kMaxLun ? lun : 0;
    address(target, bus, device);
    readHeader(call, target);
    return failure;
}

// The first wrong value ends the probe.
ErrorCode PlatformProbe::nvsByController(Call& call) {
    FruTarget target = defaultFruTarget(lib_.run());
    std::uint8_t bus = 0;
    std::uint8_t device = 0;
    if (!parsed(call.arg(1), target.controller))
        return ErrorCode::kInvalidDevCtrl;
    if (!parsed(call.arg(2), target.lun) || target.lun > kMaxLun)
        return ErrorCode::kInvalidLun;
    if (!parsed(call.arg(3), bus))
        return ErrorCode::kInvalidBusAddress;
    if (!parsed(call.arg(4), device))
        return ErrorCode::kInvalidDeviceAddress;
    if ((device & 1) != 0)
        return ErrorCode::kOddDeviceAddress;
    target.nvsType = nvsTypeFromName(call.arg(0));
    if (!addressable(target.nvsType))
        return ErrorCode::kBadScriptArgument;
    if (target.nvsType == NvsType::ImbDevice && (bus == kBmcBus || bus == kMbmcBus) &&
        !bmcAddressOk(device))
        return ErrorCode::kInvalidBmcAddress;
    address(target, bus, device);
    readHeader(call, target);
    return ErrorCode::kSuccess;
}

} // namespace pellam
