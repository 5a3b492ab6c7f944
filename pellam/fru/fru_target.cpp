#include "fru/fru_target.h"

#include "core/text_case.h"

#include <algorithm>
#include <cctype>

namespace pellam {
namespace {

constexpr std::uint8_t kBmcAddress = 0x20;
constexpr std::uint8_t kMbmcAddress = 0x84;

} // namespace

NvsType nvsTypeFromName(std::string_view name) {
    const auto it =
        std::find_if(kNvsTypeNames.begin(), kNvsTypeNames.end(),
                     [&](std::string_view entry) { return equalsIgnoringCase(entry, name); });
    return it == kNvsTypeNames.end()
               ? NvsType::Unknown
               : static_cast<NvsType>(std::distance(kNvsTypeNames.begin(), it));
}

FruTarget defaultFruTarget(const RunContext& run) {
    FruTarget target;
    const std::uint8_t address =
        run.bmc.interfaceKind == InterfaceKind::Mbmc ? kMbmcAddress : kBmcAddress;
    target.controller = address;
    target.addresses[0] = address;
    return target;
}

} // namespace pellam
