// The argument groups of /D FRU, /FRU and /D TBL.
#include "app/command_line.h"
#include "core/ipmi_numbers.h"
#include "core/text_case.h"
#include "input/hex_parse.h"

#include <vector>

namespace pellam {
namespace {

// Room of the original argument list after /D FRU and its NVS type.
constexpr std::size_t kMaxFruDisplayArgs = 18;
constexpr std::size_t kMaxDeviceAddresses = 16;
constexpr std::uint16_t kMaxTableLength = 0x200;

enum class BusRule : std::uint8_t { Bmc, MbmcOnly, AnyButController };

struct NvsTypeRule {
    std::string_view name;
    bool indirect;   // may be addressed by device ID alone
    BusRule busRule; // which bus values it may name
};

// The NVS types the FRU display can reach. PROCESSOR, SLOT2CPU, DEVICE_ID,
// MBMC_TABLE and PEF_TABLE are known to scripts but not shown here.
constexpr std::array<NvsTypeRule, 4> kDisplayTypes = {{
    {"IMBDEVICE", true, BusRule::Bmc},
    {"DS1624S", false, BusRule::AnyButController},
    {"AT24C02", false, BusRule::AnyButController},
    {"MBMC_FRU", true, BusRule::MbmcOnly},
}};

using ipmi::kBmcAddress;
using ipmi::kMbmcAddress;
constexpr std::uint8_t kOwnBus = ipmi::kOwnFruBus; // the controller's own FRU
using ipmi::kIpmbBus;                              // a device on the IPMB
constexpr std::uint8_t kAnyBusController = 0x22;

const NvsTypeRule* findDisplayType(std::string_view name) {
    for (const NvsTypeRule& rule : kDisplayTypes) {
        if (equalsIgnoringCase(name, rule.name))
            return &rule;
    }
    return nullptr;
}

bool busAllowed(const NvsTypeRule& type, const std::string& text, std::uint8_t controller,
                std::uint8_t& bus) {
    const bool hex = hexByte(text, bus) == ErrorCode::kSuccess;
    switch (type.busRule) {
    case BusRule::Bmc: // a bus that is no hex byte reads as 00h
        return controller == kAnyBusController || bus == 0x00 || bus == kIpmbBus || bus == kOwnBus;
    case BusRule::MbmcOnly:
        return hex && bus == kIpmbBus;
    case BusRule::AnyButController:
        return hex && bus != kOwnBus;
    }
    return false;
}

// "Lxy" is the LUN (x 0, y 0-3); "Cxy" the controller, the two decimal digits
// read as the hex digits of the address (C20 is 20h). Returns how many such
// arguments there are; they count from the front of the list.
ErrorCode readControllerAndLun(const std::vector<std::string>& list, FruTargetArgs& target,
                               std::size_t& taken) {
    bool haveLun = false;
    bool haveController = false;
    taken = 0;
    for (const std::string& arg : list) {
        if (arg.size() != 3 || (arg[0] != 'L' && arg[0] != 'C'))
            continue;
        bool& seen = arg[0] == 'L' ? haveLun : haveController;
        if (seen)
            return ErrorCode::kInvalidCommandLine;
        seen = true;
        ++taken;
        if (arg[0] == 'L') {
            if (arg[1] != '0' || arg[2] < '0' || arg[2] > '3')
                return ErrorCode::kInvalidLun;
            target.lun = static_cast<std::uint8_t>(arg[2] - '0');
        } else {
            if (arg[1] < '0' || arg[1] > '9' || arg[2] < '0' || arg[2] > '8')
                return ErrorCode::kInvalidDevCtrl;
            target.controller = static_cast<std::uint8_t>((arg[1] - '0') * 16 + (arg[2] - '0'));
        }
    }
    return ErrorCode::kSuccess;
}

ErrorCode readDeviceAddresses(const NvsTypeRule& type, std::span<const std::string> given,
                              FruTargetArgs& target) {
    if (given.size() > kMaxDeviceAddresses)
        return ErrorCode::kTooManyDeviceAddresses;
    if (target.deviceId != 0 && given.size() > 1)
        return ErrorCode::kOneAddressForDeviceId;
    const bool bmcOnly =
        type.busRule == BusRule::Bmc && (target.bus == kOwnBus || target.bus == kIpmbBus);
    target.addresses.fill(0);
    for (std::size_t i = 0; i < given.size(); ++i) {
        std::uint8_t address = 0;
        if (hexByte(given[i], address) != ErrorCode::kSuccess)
            return ErrorCode::kInvalidDeviceAddress;
        if (bmcOnly && address != kBmcAddress && address != kMbmcAddress)
            return ErrorCode::kInvalidBmcAddress;
        if (address % 2 != 0)
            return ErrorCode::kOddDeviceAddress;
        target.addresses[i] = address;
    }
    return ErrorCode::kSuccess;
}

// What is left after the C and L arguments: a device ID alone (indirect
// addressing), bus and address, or device ID, bus and addresses.
ErrorCode readAddressing(const NvsTypeRule& type, std::span<const std::string> rest,
                         FruTargetArgs& target) {
    if (rest.empty())
        return ErrorCode::kInvalidCommandLine;
    for (const std::string& arg : rest) {
        if (arg.size() != 2)
            return ErrorCode::kInvalidCommandLine;
    }
    if (rest.size() == 1 && !type.indirect)
        return ErrorCode::kInvalidCommandLine;
    if (rest.size() != 2) {
        if (hexByte(rest[0], target.deviceId) != ErrorCode::kSuccess)
            return ErrorCode::kInvalidDeviceId;
        rest = rest.subspan(1);
        if (rest.empty())
            return ErrorCode::kSuccess;
    }
    if (!busAllowed(type, rest[0], target.controller, target.bus))
        return ErrorCode::kInvalidBusAddress;
    return readDeviceAddresses(type, rest.subspan(1), target);
}

} // namespace

ErrorCode readFruDisplayArgs(std::span<const std::string> args, std::size_t& at, InterfaceKind kind,
                             FruTargetArgs& target) {
    const std::uint8_t own = kind == InterfaceKind::Mbmc ? kMbmcAddress : kBmcAddress;
    target = FruTargetArgs{};
    target.controller = own;
    target.addresses[0] = own;
    if (at >= args.size() || looksLikeOption(args[at]))
        return ErrorCode::kSuccess;
    const NvsTypeRule* type = findDisplayType(args[at++]);
    ErrorCode code = type == nullptr ? ErrorCode::kInvalidCommandLine : ErrorCode::kSuccess;
    std::vector<std::string> list;
    for (; at < args.size() && !looksLikeOption(args[at]); ++at) {
        if (args[at].size() >= 4)
            code = ErrorCode::kInvalidCommandLine;
        list.push_back(upperCased(args[at]));
    }
    if (code != ErrorCode::kSuccess || list.empty())
        return ErrorCode::kInvalidCommandLine;
    if (list.size() > kMaxFruDisplayArgs)
        return ErrorCode::kTooManyDeviceAddresses;
    target.nvsType = type->name;
    std::size_t taken = 0;
    code = readControllerAndLun(list, target, taken);
    if (code != ErrorCode::kSuccess)
        return code;
    return readAddressing(*type, std::span<const std::string>(list).subspan(taken), target);
}

// Every check runs over the whole list and the last one to fail decides.
ErrorCode readFruAddressList(std::span<const std::string> args, std::size_t& at,
                             std::array<std::uint8_t, 16>& list) {
    ErrorCode code = ErrorCode::kSuccess;
    const std::size_t start = at;
    std::size_t slot = 0;
    std::size_t counted = 0;
    list.fill(0);
    for (std::size_t i = at; slot < list.size() && i < args.size(); ++i, ++slot) {
        if (args[i].size() != 2 || looksLikeOption(args[i]))
            break;
        std::uint8_t value = 0;
        if (hexByte(args[i], value) != ErrorCode::kSuccess) {
            code = ErrorCode::kBadScriptArgument;
            continue;
        }
        if (value == 0)
            break; // not taken: examined next as an option
        list[slot] = value;
        if (value % 2 != 0)
            code = ErrorCode::kOddDeviceAddress;
        else
            ++counted;
    }
    for (std::size_t i = 0; i < counted; ++i) {
        if (list[i] % 2 != 0)
            code = ErrorCode::kAddressesMustBeEven;
        for (std::size_t j = i + 1; j < counted; ++j) {
            if (list[i] == list[j])
                code = ErrorCode::kAddressesNotUnique;
        }
    }
    at = start + counted;
    return code;
}

ErrorCode readTableWindow(std::span<const std::string> args, std::size_t& at, TableWindow& window) {
    window = TableWindow{};
    if (at >= args.size() || looksLikeOption(args[at]))
        return ErrorCode::kSuccess;
    const std::string& start = args[at++];
    const auto address = parseHexWord(start);
    if (start.size() != 4 || !address)
        return ErrorCode::kInvalidCommandLine;
    if (at >= args.size() || looksLikeOption(args[at]))
        return ErrorCode::kInvalidCommandLine;
    const std::string& lengthText = args[at++];
    const auto length = parseHexWord(lengthText);
    if (lengthText.empty() || !length)
        return ErrorCode::kInvalidCommandLine;
    if (*length == 0 || *length > kMaxTableLength)
        return ErrorCode::kInvalidFlashLength;
    window.start = *address;
    window.length = *length;
    return ErrorCode::kSuccess;
}

} // namespace pellam
