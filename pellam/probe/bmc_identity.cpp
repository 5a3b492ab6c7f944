/*
 * Shows the controller's Get Device ID answer, either as aligned text or as one ordered JSON
 * object. show sends the request, has ipmi::deviceIdentityReply decode it, and chooses the output
 * by whether the run has a JSON stream. text and json decode the same fields through the same
 * helpers and the kCapabilities table. A change to how one field is decoded therefore belongs in
 * both. interfaceName gives lan when the machine's IPMI link runs over the network, and otherwise
 * mbmc or kcs from the interface kind.
 */
#include "probe/bmc_identity.h"

#include "core/json_output.h"
#include "core/text_format.h"
#include "ipmi/app_commands.h"
#include "ipmi/message.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pellam {
namespace {

// Additional device support, bit 0 upwards: the name shown and the JSON key.
struct Capability {
    std::string_view shown;
    std::string_view key;
};
// The index is the bit number in additionalSupport, so the order of entries must follow the bits.
constexpr std::array<Capability, 8> kCapabilities{{
    {"Sensor Device", "sensor"},
    {"SDR Repository Device", "sdr_repository"},
    {"SEL Device", "sel"},
    {"FRU Inventory Device", "fru_inventory"},
    {"IPMB Event Receiver", "ipmb_event_receiver"},
    {"IPMB Event Generator", "ipmb_event_generator"},
    {"Bridge", "bridge"},
    {"Chassis Device", "chassis"},
}};

// The names' column: values line up after the longest name.
constexpr std::size_t kNameWidth = 26;

// Major revision in binary, minor in BCD: 1 and 02h read 1.02.
std::string firmwareRevision(const ipmi::DeviceId& id) {
    // Only the masked major part is printed in decimal; %02X prints the BCD minor as its two
    // digits, so 01h and 10h read 1.10.
    return formatText("%u.%02X", id.firmwareRevision1 & ipmi::DeviceIdentity::kFirmwareMajorMask,
                      id.firmwareRevision2);
}

// Minor version in the high nibble: 51h reads 1.5.
std::string ipmiVersion(std::uint8_t version) {
    // Low nibble is the major version: 02h reads 2.0.
    return formatText("%u.%u", version & 0x0Fu, version >> 4u);
}

std::string padded(std::string_view name) {
    std::string shown(name);
    // std::max keeps a name longer than the column whole; its value then simply starts further
    // right.
    shown.resize(std::max(kNameWidth, name.size()), ' ');
    return shown;
}

std::string yesNo(bool value) {
    return value ? "yes" : "no";
}

// A Get Device ID that brought back no identity: a completion code, or an
// answer too short.
ErrorCode failure(const ipmi::Response& response) {
    // Only an answer that carries a non-success code is a completion-code failure. A success code
    // whose data was too short to decode counts as kBmcResponseFailed.
    if (response.answered() && response.completionCode() != ipmi::CompletionCode::Success)
        return ErrorCode::kBadCompletionCode;
    return ErrorCode::kBmcResponseFailed;
}

} // namespace

ErrorCode BmcIdentity::show() {
    RunContext& run = lib_.run();
    const ipmi::Response response = ipmi::exchange(proto_, ipmi::getDeviceId());
    const auto identity = ipmi::deviceIdentityReply(response);
    if (!identity) {
        // A transport failure other than a completion code has been said.
        if (!response.sent() && response.result != ErrorCode::kAlreadyReported)
            return response.result;
        // Reached for an exchange that completed but did not decode, or for a kAlreadyReported
        // transport result; the failure is reported here once.
        return run.report(failure(response));
    }
    // JSON goes out as a single line on the run's JSON output, and text goes through lib_.print.
    if (run.json != nullptr)
        writeJsonLine(run, json(*identity));
    else
        lib_.print(text(*identity));
    return ErrorCode::kSuccess;
}

std::string BmcIdentity::interfaceName() const {
    const RunContext& run = lib_.run();
    // Each pointer is checked before it is followed; a network link gives lan whatever
    // interfaceKind says.
    if (run.bmcMachine && run.bmcMachine->ipmi != nullptr && run.bmcMachine->ipmi->overNetwork())
        return "lan";
    // Every kind other than Mbmc shows as kcs.
    return run.bmc.interfaceKind == InterfaceKind::Mbmc ? "mbmc" : "kcs";
}

std::string BmcIdentity::text(const ipmi::DeviceIdentity& identity) const {
    const ipmi::DeviceId& id = identity.id;
    using Identity = ipmi::DeviceIdentity;
    std::string out;
    const auto line = [&out](std::string_view name, const std::string& value) {
        out += padded(name) + ": " + value + "\n";
    };
    line("Interface", interfaceName());
    line("Device ID", formatText("%02Xh", id.deviceId));
    // The device-SDRs flag shares this byte and is masked out here, then shown on its own line
    // below.
    line("Device Revision", formatText("%u", id.deviceRevision & Identity::kRevisionMask));
    line("Provides Device SDRs", yesNo((id.deviceRevision & Identity::kDeviceSdrsBit) != 0));
    line("Firmware Revision", firmwareRevision(id));
    line("Firmware Update Mode",
         yesNo((id.firmwareRevision1 & ipmi::DeviceId::kTransferModeBit) != 0));
    line("IPMI Version", ipmiVersion(id.ipmiVersion));
    // Shown in decimal and also as six hex digits, while the product uses four; JSON carries both
    // as plain numbers.
    line("Manufacturer ID",
         formatText("%u (%06Xh)", identity.manufacturerId, identity.manufacturerId));
    line("Product ID", formatText("%u (%04Xh)", identity.productId, identity.productId));
    // The text leaves this line out when there is no auxiliary firmware, while the JSON always has
    // the key, set to null then.
    if (identity.auxFirmware)
        line("Auxiliary Firmware", hexBytes(*identity.auxFirmware) + "h");
    // The heading is printed even when no bit is set, and then no entries follow it.
    out += padded("Additional Device Support") + ":\n";
    for (std::size_t bit = 0; bit < kCapabilities.size(); ++bit) {
        if ((identity.additionalSupport >> bit & 1u) != 0)
            out += "    " + std::string(kCapabilities[bit].shown) + "\n";
    }
    return out;
}

nlohmann::ordered_json BmcIdentity::json(const ipmi::DeviceIdentity& identity) const {
    const ipmi::DeviceId& id = identity.id;
    using Identity = ipmi::DeviceIdentity;
    // With no bits set this stays an empty array, not null.
    nlohmann::ordered_json support = nlohmann::ordered_json::array();
    for (std::size_t bit = 0; bit < kCapabilities.size(); ++bit) {
        if ((identity.additionalSupport >> bit & 1u) != 0)
            support.push_back(kCapabilities[bit].key);
    }
    // ordered_json keeps the keys in the order written here.
    return {
        {"interface", interfaceName()},
        {"device_id", id.deviceId},
        {"device_revision", id.deviceRevision & Identity::kRevisionMask},
        {"provides_device_sdrs", (id.deviceRevision & Identity::kDeviceSdrsBit) != 0},
        {"firmware_revision", firmwareRevision(id)},
        {"firmware_update_mode", (id.firmwareRevision1 & ipmi::DeviceId::kTransferModeBit) != 0},
        {"ipmi_version", ipmiVersion(id.ipmiVersion)},
        {"manufacturer_id", identity.manufacturerId},
        {"product_id", identity.productId},
        {"aux_firmware", identity.auxFirmware
                             ? nlohmann::ordered_json(hexBytes(*identity.auxFirmware))
                             : nlohmann::ordered_json(nullptr)},
        {"additional_device_support", support},
    };
}

} // namespace pellam
