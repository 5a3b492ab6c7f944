// PROBE: the common steps around every form, and the table that picks the
// form by its first argument and the argument count.
#include "probe/platform_probe.h"

#include "core/text_case.h"

#include <array>
#include <string>

namespace pellam {
namespace {

// Blanks that wipe a progress line a probe may have left on the console.
constexpr std::size_t kLineWipe = 54;

struct ProbeForm {
    std::string_view name;
    std::size_t arguments;
    PlatformProbe::Form form;
};

} // namespace

ProbeVerdict PlatformProbe::run(std::span<const std::string> arguments, const ProbeFlags& flags) {
    RunContext& run = lib_.run();
    const QuietProbe quiet(run.probeQuiet);
    Call call{arguments, flags, std::nullopt};
    const ErrorCode code = runForm(call);
    if (code == ErrorCode::kSuccess) {
        lib_.progress("\r" + std::string(kLineWipe, ' ') + "\r", true);
        proto_.state().clearQuiet();
    }
    return {code, call.result};
}

ErrorCode PlatformProbe::runForm(Call& call) {
    // Named forms first; any other first argument is an NVS type whose
    // addressing the count of arguments decides.
    static constexpr std::array<ProbeForm, 16> kForms{{
        {"BMC_TYPE", 1, &PlatformProbe::bmcType},
        {"ZEPH_TYPE", 1, &PlatformProbe::zephType},
        {"Q210B_SYS", 1, &PlatformProbe::q210bSystem},
        {"SYSTEM", 2, &PlatformProbe::biosVersion},
        {"HWID", 2, &PlatformProbe::hardwareId},
        {"DIMM", 2, &PlatformProbe::dimmSize},
        {"BOARD_ID", 2, &PlatformProbe::boardId},
        {"GPIO_STATE", 2, &PlatformProbe::gpioState},
        {"PROCESSOR", 2, &PlatformProbe::processor},
        {"SLOT2CPU", 2, &PlatformProbe::slotToCpu},
        {"IMBDEVICE", 2, &PlatformProbe::deviceHeader},
        {"BMCCONFIG", 3, &PlatformProbe::bmcConfig},
        {"PING", 3, &PlatformProbe::ping},
        {"DEVICE_ID", 3, &PlatformProbe::devicePresence},
        {"DEVICE_ID", 4, &PlatformProbe::deviceIdentity},
        {"PROCESSOR", 5, &PlatformProbe::processorCheck},
    }};
    const std::size_t count = call.arguments.size();
    for (const ProbeForm& entry : kForms) {
        if (entry.arguments == count && equalsIgnoringCase(entry.name, call.arg(0)))
            return (this->*entry.form)(call);
    }
    switch (count) {
    case 3:
        return nvsByAddress(call);
    case 4:
        return nvsByLun(call);
    case 5:
        return nvsByController(call);
    default:
        return ErrorCode::kBadScriptArgument;
    }
}

bool PlatformProbe::addFlag(Call& call, std::string_view name) {
    const ErrorCode added = call.flags(name);
    if (added == ErrorCode::kSuccess)
        return true;
    lib_.run().report(added);
    call.found(false);
    return false;
}

} // namespace pellam
