/*
 * Turns a MachineState into the ordered JSON of the machine file, with one helper per section.
 * machineToJson sets the keys in a fixed order, and the insertion-ordered JSON and dump(2) keep
 * that order. Bytes, addresses and identifiers are written as hex strings through hexNumber and
 * toHex, while counts and timestamps are JSON numbers; these are the forms the readers expect.
 * Memory is stored compactly, either by dropping trailing FFh or by keeping only runs that are not
 * FFh, and fault rules include only the fields that are set.
 */
#include "sim/machine/hex.h"
#include "sim/machine/machine_json.h"

namespace sim {
namespace {

using Json = nlohmann::ordered_json;

// Two hex digits, the width the reader's byte and 2-digit hexKey fields use.
std::string byteText(std::uint8_t value) {
    return hexNumber(value, 2);
}

// Device memory is written up to its last byte that is not FFh (the erased
// value); the reader fills the rest of "size" with FFh again.
Json memoryJson(const Bytes& data) {
    // For example 01 02 FF FF gives {"size": 4, "data": "0102"}. Memory that is all FFh writes ""
    // as its data.
    std::size_t used = data.size();
    while (used > 0 && data[used - 1] == 0xFF) {
        --used;
    }
    Json json;
    json["size"] = data.size();
    json["data"] = toHex(std::span(data).first(used));
    return json;
}

Json fruMapJson(const std::map<std::uint8_t, FruDevice>& fru) {
    Json json = Json::object();
    // std::map iterates in ascending ID order, so the keys come out sorted.
    for (const auto& [id, device] : fru) {
        json[byteText(id)] = memoryJson(device.data);
    }
    return json;
}

Json i2cJson(const std::vector<I2cDevice>& devices) {
    Json json = Json::array();
    for (const auto& device : devices) {
        Json item;
        item["bus"] = byteText(device.bus);
        item["address"] = byteText(device.address);
        item["type"] = device.type;
        // Merges "size" and "data" into the item after "type".
        item.update(memoryJson(device.data));
        // Omitted when false.
        if (device.writeProtected)
            item["write_protected"] = true;
        json.push_back(item);
    }
    return json;
}

Json bmcJson(const BmcIdentity& bmc) {
    Json json;
    json["device_id"] = byteText(bmc.deviceId);
    json["device_revision"] = byteText(bmc.deviceRevision);
    json["firmware_major"] = byteText(bmc.firmwareMajor);
    json["firmware_minor"] = byteText(bmc.firmwareMinor);
    json["ipmi_version"] = byteText(bmc.ipmiVersion);
    json["additional_support"] = byteText(bmc.additionalSupport);
    json["manufacturer_id"] = hexNumber(bmc.manufacturerId, 6);
    json["product_id"] = hexNumber(bmc.productId, 4);
    json["firmware_transfer"] = bmc.firmwareTransfer;
    return json;
}

Json recordsJson(const std::vector<Bytes>& records) {
    Json json = Json::array();
    for (const auto& record : records) {
        json.push_back(toHex(record));
    }
    return json;
}

Json sdrJson(const SdrRepository& sdr) {
    Json json;
    json["records"] = recordsJson(sdr.records);
    json["add_timestamp"] = sdr.addTimestamp;
    json["erase_timestamp"] = sdr.eraseTimestamp;
    json["capacity"] = sdr.capacity;
    return json;
}

Json selJson(const SelLog& sel) {
    Json json;
    json["entries"] = recordsJson(sel.entries);
    // first_id is written as a 4-digit hex word, and capacity and the timestamps as numbers,
    // matching the reader's word and count calls.
    json["first_id"] = hexNumber(sel.firstId, 4);
    json["capacity"] = sel.capacity;
    json["add_timestamp"] = sel.addTimestamp;
    json["erase_timestamp"] = sel.eraseTimestamp;
    return json;
}

Json pefJson(const PefConfig& pef) {
    Json parameters = Json::object();
    for (const auto& [selector, data] : pef.parameters) {
        parameters[byteText(selector)] = toHex(data);
    }
    Json sets = Json::object();
    for (const auto& [key, data] : pef.sets) {
        // For example the pair {1, 2} becomes "01:02", the form readSetKey splits.
        sets[byteText(key.first) + ":" + byteText(key.second)] = toHex(data);
    }
    return Json{{"parameters", parameters}, {"sets", sets}};
}

// Only the runs of bytes that differ from the erased value FFh are written,
// keyed by their 4-digit start address.
Json mbmcJson(const MbmcState& mbmc) {
    Json runs = Json::object();
    const Bytes& memory = mbmc.memory;
    std::size_t i = 0;
    // For example memory FF 41 42 FF FF 43 gives "0001": "4142" and "0005": "43". The size is at
    // most 0x10000, so every start fits in 4 digits.
    while (i < memory.size()) {
        if (memory[i] == 0xFF) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < memory.size() && memory[end] != 0xFF) {
            ++end;
        }
        runs[hexNumber(static_cast<std::uint32_t>(i), 4)] =
            toHex(std::span(memory).subspan(i, end - i));
        i = end;
    }
    return Json{{"size", memory.size()}, {"memory", runs}};
}

Json lanJson(const std::vector<LanParameter>& lan) {
    Json json = Json::array();
    for (const auto& p : lan) {
        // The channel is written as a number, which the reader checks against 0..15.
        json.push_back(Json{
            {"channel", p.channel}, {"selector", byteText(p.selector)}, {"data", toHex(p.data)}});
    }
    return json;
}

Json smbiosJson(const Smbios& smbios) {
    Json structures = Json::array();
    for (const auto& s : smbios.structures) {
        structures.push_back(Json{{"type", s.type},
                                  {"handle", hexNumber(s.handle, 4)},
                                  {"fields", toHex(s.fields)},
                                  {"strings", s.strings}});
    }
    Json json;
    json["present"] = smbios.present;
    json["above_1mb"] = smbios.aboveOneMb;
    // For example major 2 and minor 4 give "2.4", which readVersion parses back.
    json["version"] = std::to_string(smbios.major) + "." + std::to_string(smbios.minor);
    json["structures"] = structures;
    return json;
}

std::string bdfText(const PciFunction& f) {
    // The function is one decimal digit, e.g. "00:02.0", matching sscanf's %1u.
    return byteText(f.bus) + ":" + byteText(f.device) + "." + std::to_string(f.function);
}

Json pciJson(const std::vector<PciFunction>& pci) {
    Json json = Json::array();
    for (const auto& f : pci) {
        Json item;
        item["bdf"] = bdfText(f);
        item["id"] = hexNumber(f.vendor, 4) + ":" + hexNumber(f.deviceId, 4);
        // The class code and subclass form one 4-digit word, e.g. 0Ch and 05h give "0C05", which
        // r.word reads back.
        item["class"] = byteText(f.classCode) + byteText(f.subclass);
        item["command"] = hexNumber(f.command, 4);
        // 4 digits when the value fits in 16 bits, otherwise 8. For example 0x1000 gives "1000"
        // and 0x12345 gives "00012345".
        item["bar20"] = hexNumber(f.bar20, f.bar20 > 0xFFFF ? 8 : 4);
        json.push_back(item);
    }
    return json;
}

// Only fields that are set, or not zero or empty, are written, so an unset optional reads back as
// nullopt.
Json faultJson(const FaultRule& rule) {
    Json json;
    json["kind"] = faultKindName(rule.kind);
    if (rule.netfn) {
        json["netfn"] = byteText(*rule.netfn);
    }
    if (rule.cmd) {
        json["cmd"] = byteText(*rule.cmd);
    }
    if (!rule.dataPrefix.empty()) {
        json["data"] = toHex(rule.dataPrefix);
    }
    if (rule.bridged) {
        json["bridged"] = byteText(*rule.bridged);
    }
    if (rule.skip != 0) {
        json["skip"] = rule.skip;
    }
    if (rule.times) {
        json["times"] = *rule.times;
    }
    // cc is written for every CompletionCode rule, and for other kinds only when it differs from
    // FaultRule's default.
    if (rule.kind == FaultKind::CompletionCode || rule.cc != FaultRule{}.cc) {
        json["cc"] = byteText(rule.cc);
    }
    if (rule.length != 0) {
        json["length"] = rule.length;
    }
    if (!rule.answer.empty()) {
        json["answer_data"] = toHex(rule.answer);
    }
    return json;
}

} // namespace

Json machineToJson(const MachineState& state) {
    Json json;
    // Written first so the reader checks the version before it checks the keys.
    json["format"] = kMachineFormat;
    json["interface"] = interfaceName(state.interface);
    json["bmc"] = bmcJson(state.bmc);
    json["fru"] = fruMapJson(state.fru);
    json["i2c"] = i2cJson(state.i2c);
    Json ipmb = Json::array();
    for (const auto& satellite : state.ipmb) {
        ipmb.push_back(Json{{"address", byteText(satellite.address)},
                            {"identity", bmcJson(satellite.identity)},
                            {"fru", fruMapJson(satellite.fru)},
                            {"i2c", i2cJson(satellite.i2c)}});
    }
    json["ipmb"] = ipmb;
    json["sdr"] = sdrJson(state.sdr);
    json["sel"] = selJson(state.sel);
    json["pef"] = pefJson(state.pef);
    json["mbmc"] = mbmcJson(state.mbmc);
    json["user_password"] = toHex(state.userPassword);
    json["lan"] = lanJson(state.lan);
    json["smbios"] = smbiosJson(state.smbios);
    json["pnp_bios"] = state.pnpBios;
    // The string map becomes an object of strings, which readOemConfig requires.
    json["oem_config"] = Json(state.oemConfig);
    json["pci"] = pciJson(state.pci);
    json["equipment"] = Json{{"diskettes", state.diskettes}};
    Json faults = Json::array();
    for (const auto& rule : state.faults) {
        faults.push_back(faultJson(rule));
    }
    json["faults"] = faults;
    return json;
}

std::string machineToText(const MachineState& state) {
    return machineToJson(state).dump(2) + "\n";
}

} // namespace sim
