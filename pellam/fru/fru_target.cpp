/*
 * Converts NVS type names to and from the enum by their position in kNvsTypeNames. Keeps the
 * per-area action flags of a FruTarget: the single-entry setters and tests check the index against
 * kAreaFlags, while the fill and MultiRecord helpers act on ranges of the table. Also builds a
 * default target whose controller and first address depend on the run's interface kind. Names a
 * target's first device address for the run's record, including entries for skipped devices.
 */
#include "fru/fru_target.h"

#include "core/ipmi_numbers.h"
#include "core/text_case.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace pellam {
namespace {

using ipmi::kBmcAddress;
using ipmi::kMbmcAddress;

} // namespace

// The search is linear and ignores case. The matching entry's position becomes the enum value, so
// the enum's first nine values must follow the table's order; for example, "at24c02" matches entry
// 2 and gives At24c02.
NvsType nvsTypeFromName(std::string_view name) {
    const auto it =
        std::find_if(kNvsTypeNames.begin(), kNvsTypeNames.end(),
                     [&](std::string_view entry) { return equalsIgnoringCase(entry, name); });
    return it == kNvsTypeNames.end()
               ? NvsType::Unknown
               : static_cast<NvsType>(std::distance(kNvsTypeNames.begin(), it));
}

std::string_view nvsTypeName(NvsType type) {
    const auto index = static_cast<std::size_t>(type);
    // Unknown is 18, past the nine entries, so it also yields "UNKNOWN".
    return index < kNvsTypeNames.size() ? kNvsTypeNames[index] : std::string_view("UNKNOWN");
}

namespace {

void setArea(FruTarget& target, std::size_t index, std::uint8_t flag, std::string_view name,
             OutputSink& out) {
    // An out-of-range index leaves the table unchanged and only writes a debug line naming the
    // caller.
    if (index >= FruTarget::kAreaFlags) {
        out.write("DEBUG (" + std::string(name) +
                  "): Index exceeded size of AreaVerificationFlag[] Array.\n");
        out.flush();
        return;
    }
    target.areaVerification[index] = flag;
}

bool isArea(const FruTarget& target, std::size_t index, std::uint8_t flag) {
    // An out-of-range index tests false rather than reading past the array.
    return index < FruTarget::kAreaFlags && target.areaVerification[index] == flag;
}

bool anyMultiRecord(const FruTarget& target, bool (*test)(std::uint8_t)) {
    // Scans entries 5 to 20, the sixteen MultiRecord slots; the header and area entries play no
    // part.
    return std::any_of(target.areaVerification.begin() + area_flag::kFirstMultiRecord,
                       target.areaVerification.end(), test);
}

} // namespace

void SetAreaWrite(FruTarget& target, std::size_t index, OutputSink& out) {
    setArea(target, index, area_flag::kWrite, "SetAreaWrite", out);
}
void SetAreaCompare(FruTarget& target, std::size_t index, OutputSink& out) {
    setArea(target, index, area_flag::kCompare, "SetAreaCompare", out);
}
void SetAreaValidate(FruTarget& target, std::size_t index, OutputSink& out) {
    setArea(target, index, area_flag::kValidate, "SetAreaValidate", out);
}
bool IsAreaWrite(const FruTarget& target, std::size_t index) {
    return isArea(target, index, area_flag::kWrite);
}
bool IsAreaCompare(const FruTarget& target, std::size_t index) {
    return isArea(target, index, area_flag::kCompare);
}
bool IsAreaValidate(const FruTarget& target, std::size_t index) {
    return isArea(target, index, area_flag::kValidate);
}
void SetAllAreasWrite(FruTarget& target) {
    target.areaVerification.fill(area_flag::kWrite);
}
void SetAllAreasCompare(FruTarget& target) {
    target.areaVerification.fill(area_flag::kCompare);
}
bool AnyMultiRecordWrite(const FruTarget& target) {
    return anyMultiRecord(target, [](std::uint8_t flag) { return flag == area_flag::kWrite; });
}
bool AnyMultiRecordVerify(const FruTarget& target) {
    return anyMultiRecord(target, [](std::uint8_t flag) {
        return flag == area_flag::kCompare || flag == area_flag::kValidate;
    });
}

FruTarget defaultFruTarget(const RunContext& run) {
    FruTarget target;
    // An mBMC interface uses kMbmcAddress for both the controller and the first device address;
    // any other kind uses kBmcAddress.
    const std::uint8_t address =
        run.bmc.interfaceKind == InterfaceKind::Mbmc ? kMbmcAddress : kBmcAddress;
    target.controller = address;
    target.addresses[0] = address;
    return target;
}

FruDeviceId fruDeviceId(const FruTarget& target) {
    return FruDeviceId{std::string(nvsTypeName(target.nvsType)),
                       target.controller,
                       target.bus,
                       target.addresses[0],
                       target.deviceId,
                       target.lun};
}

void recordSkippedFru(RunContext& run, const FruTarget& target, std::string reason) {
    // open() gives the index of a FRU entry under the target's file name, and at() fetches that
    // entry to fill in the device and the reason.
    TargetRecord& record = run.record.at(run.record.open(TargetKind::Fru, target.fileName));
    record.fru = fruDeviceId(target);
    record.skipped = std::move(reason);
}

} // namespace pellam
