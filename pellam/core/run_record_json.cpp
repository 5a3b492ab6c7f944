/*
 * Turns a RunRecord into one ordered JSON object: a result block, the compare flag, whether any
 * target was written, one object per target, the backups and every reported line. Enum values
 * become strings by indexing name tables with the enum's numeric value. Empty strings, absent
 * optionals and None states become null. Keys keep insertion order because ordered_json is used.
 */
#include "core/run_record_json.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pellam {
namespace {

using Json = nlohmann::ordered_json;

// Each table must follow its enum's declaration order, since nameOf indexes by numeric value; e.g.
// TargetKind::Table (3) gives "table".
constexpr std::array<std::string_view, 5> kKindNames = {"fru", "sdr", "pef", "table", "mbmc"};
constexpr std::array<std::string_view, 3> kActionNames = {"write", "compare", "clear"};
// The empty names for None are never emitted, because targetJson writes null for None first.
constexpr std::array<std::string_view, 3> kComparisonNames = {"", "equal", "differ"};
constexpr std::array<std::string_view, 3> kRestoreNames = {"", "restored", "failed"};

template <class Enum, std::size_t N>
std::string nameOf(const std::array<std::string_view, N>& names, Enum value) {
    return std::string(names[static_cast<std::size_t>(value)]);
}

// Empty text means "none" in TargetRecord (file, skipped), so it becomes null rather than "".
Json orNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

Json deviceJson(const std::optional<FruDeviceId>& device) {
    if (!device)
        return nullptr;
    return {
        {"nvs_type", device->nvsType}, {"controller", device->controller}, {"bus", device->bus},
        {"address", device->address},  {"device_id", device->deviceId},    {"lun", device->lun}};
}

Json errorOf(std::optional<ErrorCode> code, const std::string& text) {
    if (!code)
        return nullptr;
    return {{"code", static_cast<int>(*code)}, {"message", text}};
}

Json targetJson(const TargetRecord& target) {
    Json json;
    json["kind"] = nameOf(kKindNames, target.kind);
    json["file"] = orNull(target.file);
    json["device"] = deviceJson(target.fru);
    json["address"] = target.address ? Json(*target.address) : Json(nullptr);
    // Only SDR targets name a repository, chosen by the mbmc flag; every other kind gets null even
    // when mbmc is set.
    json["repository"] =
        target.kind == TargetKind::Sdr ? Json(target.mbmc ? "mbmc" : "bmc") : Json(nullptr);
    json["action"] = nameOf(kActionNames, target.action);
    json["compared"] = target.compared == Comparison::None
                           ? Json(nullptr)
                           : Json(nameOf(kComparisonNames, target.compared));
    json["written"] = target.written;
    json["areas"] = target.areas;
    json["records"] = target.records;
    json["verified"] = target.verified ? Json(*target.verified) : Json(nullptr);
    json["skipped"] = orNull(target.skipped);
    json["restored"] =
        target.restored == Restore::None
            ? Json(nullptr)
            : Json{{"from", target.backupUsed}, {"result", nameOf(kRestoreNames, target.restored)}};
    json["backups"] = target.backups;
    json["error"] = errorOf(target.error, target.errorText);
    return json;
}

// The code that tells why the run failed: the final code when it has a
// message of its own, else the first error line's (the final code is then
// "already reported").
Json resultJson(const RunRecord& record, ErrorCode result, int exitCode) {
    ErrorCode code = result;
    const ReportedLine* said = nullptr;
    const auto& lines = record.lines();
    const auto sameCode = [&code](const ReportedLine& line) {
        return !line.warning && line.code == code;
    };
    // The code is replaced by the first error line's code only when the final code is not success
    // and has no message of its own.
    if (!messageText(code) && result != ErrorCode::kSuccess && record.firstError())
        code = record.firstError()->code;
    // sameCode captures code by reference, so it matches the possibly replaced code; the first
    // non-warning line with that code supplies the printed text.
    if (const auto found = std::find_if(lines.begin(), lines.end(), sameCode); found != lines.end())
        said = &*found;
    Json message = nullptr;
    if (said != nullptr)
        message = said->text;
    else if (code != ErrorCode::kSuccess && messageText(code))
        message = "Error, " + std::string(*messageText(code));
    return {{"code", static_cast<int>(code)}, {"message", message}, {"exit_code", exitCode}};
}

} // namespace

Json runRecordJson(const RunRecord& record, ErrorCode result, int exitCode, bool compareOnly) {
    Json targets = Json::array();
    bool changed = false;
    for (const TargetRecord& target : record.targets()) {
        targets.push_back(targetJson(target));
        // changed is true once any target was written, whatever its verification or restore
        // outcome.
        changed = changed || target.written;
    }
    Json lines = Json::array();
    for (const ReportedLine& line : record.lines())
        lines.push_back({{"code", static_cast<int>(line.code)},
                         {"warning", line.warning},
                         {"text", line.text}});
    Json json;
    json["result"] = resultJson(record, result, exitCode);
    json["compare"] = compareOnly;
    json["changed"] = changed;
    json["targets"] = std::move(targets);
    json["backups"] = record.backups();
    json["messages"] = std::move(lines);
    return json;
}

} // namespace pellam
