// PROBE forms that read the SMBIOS tables: the BIOS version, OEM strings,
// memory size, baseboard name and processors.
#include "core/text_case.h"
#include "core/text_format.h"
#include "input/hex_parse.h"
#include "probe/platform_probe.h"

#include <charconv>

namespace pellam {
namespace {

// The shortest BIOS identity text a SYSTEM probe may compare.
constexpr std::size_t kMinBiosText = 4;
constexpr std::uint8_t kProcessors = 8;
// Processor ID bits: 11-8 the CPU family, 7-0 model and stepping.
constexpr std::uint32_t kIdFamilyAndModel = 0xFFF;
// The processor whose match also needs a level-3 cache.
constexpr std::uint8_t kCacheFamily = 0x0F;
constexpr std::uint8_t kCacheModel = 0x41;

// A size in megabytes, in decimal digits.
std::optional<std::uint32_t> decimalNumber(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

ErrorCode PlatformProbe::biosVersion(Call& call) {
    const std::string& text = call.arg(1);
    if (text.size() < kMinBiosText)
        return ErrorCode::kBaseboardIdLength;
    const BiosVersionAnswer answer = smbios_.queryBiosVersion();
    if (answer.code != ErrorCode::kSuccess)
        return answer.code;
    if (lib_.run().bmc.trace)
        lib_.say(formatText("\nBIOS String = %s\n", answer.cut.c_str()));
    call.found(answer.found && equalsIgnoringCase(answer.cut, text));
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::hardwareId(Call& call) {
    const ProbeAnswer answer = smbios_.queryOemString(call.arg(1), OemMatch::Substring);
    call.found(answer.found);
    return answer.code;
}

ErrorCode PlatformProbe::dimmSize(Call& call) {
    const auto size = decimalNumber(call.arg(1));
    if (!size)
        return ErrorCode::kBadScriptArgument;
    const ProbeAnswer answer = smbios_.queryMemorySize(*size);
    call.found(answer.found);
    return answer.code;
}

ErrorCode PlatformProbe::boardId(Call& call) {
    const ProbeAnswer answer = smbios_.queryBaseboardName(call.arg(1));
    call.found(answer.found);
    return answer.code;
}

// Nothing is read: the probe result stays "none", so a FOUND after it fails.
ErrorCode PlatformProbe::gpioState(Call&) {
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::processor(Call& call) {
    std::uint8_t number = 0;
    hexByte(call.arg(1), number); // not hex: 0, out of range
    if (number < 1 || number > kProcessors)
        return ErrorCode::kInvalidProcessorNumber;
    return processorFound(call, static_cast<std::uint8_t>(number - 1));
}

ErrorCode PlatformProbe::slotToCpu(Call& call) {
    std::uint8_t slot = 0;
    if (hexByte(call.arg(1), slot) != ErrorCode::kSuccess || slot >= kProcessors)
        return ErrorCode::kInvalidSlot2CpuNumber;
    return processorFound(call, slot);
}

ErrorCode PlatformProbe::processorFound(Call& call, std::uint8_t index) {
    const auto info = smbios_.queryProcessor(index);
    call.found(info && info->id != 0);
    if (info && info->id != 0)
        addProcessorTags(call, *info);
    return ErrorCode::kSuccess;
}

// PROCESSOR n, SMBIOS family, CPU family, model: all hex bytes.
ErrorCode PlatformProbe::processorCheck(Call& call) {
    std::uint8_t number = 0;
    hexByte(call.arg(1), number);
    if (number < 1 || number > kProcessors)
        return ErrorCode::kInvalidProcessorNumber;
    std::uint8_t family = 0;
    std::uint8_t cpuFamily = 0;
    std::uint8_t model = 0;
    if (hexByte(call.arg(2), family) != ErrorCode::kSuccess ||
        hexByte(call.arg(3), cpuFamily) != ErrorCode::kSuccess ||
        hexByte(call.arg(4), model) != ErrorCode::kSuccess)
        return ErrorCode::kBadScriptArgument;
    const auto info = smbios_.queryProcessor(static_cast<std::uint8_t>(number - 1));
    bool found = false;
    if (!info || (info->id & kIdFamilyAndModel) == 0)
        found = false;
    else if (cpuFamily == 0 || model == 0)
        found = cpuFamily != 0 || model != 0; // one of them given: the processor exists
    else
        found = family == info->family && cpuFamily == (info->idBits11To4 >> 4) &&
                model == info->idBits7To0 &&
                (cpuFamily != kCacheFamily || model != kCacheModel || smbios_.queryL3Cache());
    call.found(found);
    if (found)
        addProcessorTags(call, *info);
    return ErrorCode::kSuccess;
}

ErrorCode PlatformProbe::addProcessorTags(Call& call, const ProcessorInfo& info) {
    if (lib_.run().bmc.trace) {
        lib_.say(formatText("\n\nProcessor type tag = %s\n", info.typeTag.c_str()));
        lib_.say(formatText("Processor speed tag = %s\n", info.speedTag.c_str()));
    }
    if (addFlag(call, info.typeTag))
        addFlag(call, info.speedTag);
    return ErrorCode::kSuccess;
}

} // namespace pellam
