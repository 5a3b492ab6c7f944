/*
 * Turns one system, board or chassis structure into the JSON object the SMBIOS display collects,
 * naming its four shown values by type and adding its type name and lock flag for a chassis, every
 * string of its set and all its bytes as hex.
 */
#include "smbios/smbios_json.h"

#include "console/lib_funct.h"
#include "core/json_output.h"

#include <string_view>

namespace pellam {
namespace {

using json = nlohmann::ordered_json;

constexpr std::uint8_t kChassisType = 3;
constexpr std::size_t kChassisTypeOffset = 5;
constexpr std::size_t kAllStrings = 255;

// The names of the four display lines' values, by structure type.
struct ValueNames {
    std::uint8_t type;
    std::string_view kind;
    std::array<std::string_view, 4> names;
};
constexpr std::array<ValueNames, 3> kValueNames = {{
    {1, "system", {"manufacturer", "product_name", "version", "serial_number"}},
    {2, "board", {"manufacturer", "product_name", "version", "serial_number"}},
    {kChassisType, "chassis", {"manufacturer", "version", "serial_number", "asset_tag"}},
}};

} // namespace

json smbiosBlockJson(const SmbiosStructure& structure, const std::array<std::string, 4>& shown) {
    // Indexed by type minus one: type 1 gives entry 0, type 3 entry 2; the caller must pass only
    // types 1 to 3, as showBlock does after isShown.
    const ValueNames& names = kValueNames[structure.type() - 1];
    json values = json::object();
    for (std::size_t i = 0; i < shown.size(); ++i)
        values[std::string(names.names[i])] = shown[i];
    if (structure.type() == kChassisType) {
        const std::uint8_t chassis = structure.byteAt(kChassisTypeOffset);
        // The lock flag is cleared from the type byte, so with the lock in bit 7 a byte of 83h
        // gives 3, and chassis_lock carries the flag.
        values["chassis_type"] = chassis & ~smbios::kChassisLockBit & 0xFF;
        values["chassis_type_name"] = chassisTypeName(chassis);
        values["chassis_lock"] = (chassis & smbios::kChassisLockBit) != 0;
    }
    json strings = json::array();
    // 255 asks for the whole string set, where the table display keeps only the first ten.
    for (const std::string& text : structure.strings(kAllStrings))
        strings.push_back(text);
    return {
        {"type", structure.type()},          {"kind", names.kind}, {"handle", structure.handle()},
        {"length", structure.length()},      {"values", values},   {"strings", strings},
        {"raw", hexBytes(structure.bytes())}};
}

} // namespace pellam
