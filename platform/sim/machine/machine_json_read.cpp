/*
 * Turns machine-file text into a MachineState. The text is parsed as JSON with comments allowed,
 * the format version is checked, and then each top-level section is read through JsonReader
 * helpers into a fresh MachineState. The caller's state is replaced only when every section
 * succeeded. JsonReader keeps the error message, and each reader returns false at its first
 * failure, which stops the whole && chain, so the message names one path such as "sel.entries[2]".
 * The board sections (PEF, MBMC, LAN, SMBIOS, PCI, faults) come from the readers declared below.
 */
#include "sim/machine/hex.h"
#include "sim/machine/json_reader.h"
#include "sim/machine/machine_json.h"

#include <limits>

namespace sim {
namespace {

// Upper bounds for count: 16-bit capacities and 32-bit timestamps.
constexpr std::uint32_t kMaxU16 = 0xFFFF;
constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kMaxDeviceSize = 0x10000; // 64 KB: the 16-bit FRU offset range

// JsonReader::count works on uint32_t. This widens the field's current value, reads, and narrows
// back, so `max` must fit in T; for example a capacity is read with kMaxU16.
template <typename T>
bool readCount(JsonReader& r, const Json& j, const std::string& path, std::string_view key,
               std::uint32_t max, T& out) {
    std::uint32_t value = out;
    bool ok = r.count(j, path, key, max, value);
    out = static_cast<T>(value);
    return ok;
}

// {"size": N, "data": "hex"}: data shorter than size is filled with FFh.
bool readMemory(JsonReader& r, const Json& j, const std::string& path, Bytes& out) {
    // The size starts from the current buffer length. readI2c presets 256 bytes of FFh before
    // calling.
    std::uint32_t size = static_cast<std::uint32_t>(out.size());
    Bytes data;
    if (!r.count(j, path, "size", kMaxDeviceSize, size) || !r.bytes(j, path, "data", data)) {
        return false;
    }
    // Data longer than the size is rejected, not cut. For example size 4 with data "0102030405"
    // fails with "longer than size 4".
    if (data.size() > size) {
        return r.fail(childPath(path, "data"), "longer than size " + std::to_string(size));
    }
    // This restores the FFh tail that memoryJson drops. For example size 8 with data "0102" gives
    // 01 02 FF FF FF FF FF FF.
    data.resize(size, 0xFF);
    out = std::move(data);
    return true;
}

// Keys are two-digit hex device IDs. The map is built locally, so `out` keeps its old contents if
// any entry fails.
bool readFruDevices(JsonReader& r, const Json& j, const std::string& path,
                    std::map<std::uint8_t, FruDevice>& out) {
    if (!j.is_object()) {
        return r.fail(path, "expected an object");
    }
    std::map<std::uint8_t, FruDevice> devices;
    // A bad key is reported at the map's path, and a bad body at the item's own path, e.g.
    // "fru.01".
    for (const auto& item : j.items()) {
        std::string itemPath = childPath(path, item.key());
        std::uint32_t id = 0;
        FruDevice device;
        if (!r.hexKey(item.key(), path, 2, id) ||
            !r.object(item.value(), itemPath, {"size", "data"}) ||
            !readMemory(r, item.value(), itemPath, device.data)) {
            return false;
        }
        devices[static_cast<std::uint8_t>(id)] = std::move(device);
    }
    out = std::move(devices);
    return true;
}

bool readI2c(JsonReader& r, const Json& j, const std::string& path, std::vector<I2cDevice>& out) {
    if (!r.array(j, path)) {
        return false;
    }
    std::vector<I2cDevice> devices;
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string p = indexPath(path, i);
        I2cDevice d;
        // Gives each device 256 erased bytes as its starting memory, so 256 is the size readMemory
        // starts from.
        d.data.assign(256, 0xFF);
        const Json& item = j[i];
        // The first argument of object lists the keys an item may have.
        if (!r.object(item, p, {"bus", "address", "type", "size", "data", "write_protected"}) ||
            !r.byte(item, p, "bus", d.bus) || !r.byte(item, p, "address", d.address) ||
            !r.text(item, p, "type", d.type) || !readMemory(r, item, p, d.data) ||
            !r.flag(item, p, "write_protected", d.writeProtected)) {
            return false;
        }
        devices.push_back(std::move(d));
    }
    out = std::move(devices);
    return true;
}

// Shared by the main BMC and each IPMB satellite. The manufacturer ID is read as a 6-digit hex
// number and the product ID as a hex word, the same forms bmcJson writes.
bool readIdentity(JsonReader& r, const Json& j, const std::string& p, BmcIdentity& b) {
    return r.object(j, p,
                    {"device_id", "device_revision", "firmware_major", "firmware_minor",
                     "ipmi_version", "additional_support", "manufacturer_id", "product_id",
                     "firmware_transfer"}) &&
           r.byte(j, p, "device_id", b.deviceId) &&
           r.byte(j, p, "device_revision", b.deviceRevision) &&
           r.byte(j, p, "firmware_major", b.firmwareMajor) &&
           r.byte(j, p, "firmware_minor", b.firmwareMinor) &&
           r.byte(j, p, "ipmi_version", b.ipmiVersion) &&
           r.byte(j, p, "additional_support", b.additionalSupport) &&
           r.hexNumber(j, p, "manufacturer_id", 6, b.manufacturerId) &&
           r.word(j, p, "product_id", b.productId) &&
           r.flag(j, p, "firmware_transfer", b.firmwareTransfer);
}

bool readBmc(JsonReader& r, const Json& j, BmcIdentity& b) {
    return readIdentity(r, j, "bmc", b);
}

// Answers of the OEM configuration query: {"key": "text", ...}.
bool readOemConfig(JsonReader& r, const Json& j, std::map<std::string, std::string>& out) {
    if (!j.is_object()) {
        return r.fail("oem_config", "expected an object");
    }
    std::map<std::string, std::string> config;
    for (const auto& item : j.items()) {
        if (!item.value().is_string()) {
            return r.fail(childPath("oem_config", item.key()), "expected a string");
        }
        config[item.key()] = item.value().get<std::string>();
    }
    out = std::move(config);
    return true;
}

// The address is checked, and "identity", "fru" and "i2c" are each optional. An absent one keeps
// the value of a default Satellite.
bool readSatellites(JsonReader& r, const Json& j, std::vector<Satellite>& out) {
    if (!r.array(j, "ipmb")) {
        return false;
    }
    std::vector<Satellite> satellites;
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string p = indexPath("ipmb", i);
        Satellite s;
        const Json& item = j[i];
        if (!r.object(item, p, {"address", "identity", "fru", "i2c"}) ||
            !r.byte(item, p, "address", s.address) ||
            (item.contains("identity") &&
             !readIdentity(r, item["identity"], childPath(p, "identity"), s.identity)) ||
            (item.contains("fru") && !readFruDevices(r, item["fru"], childPath(p, "fru"), s.fru)) ||
            (item.contains("i2c") && !readI2c(r, item["i2c"], childPath(p, "i2c"), s.i2c))) {
            return false;
        }
        satellites.push_back(std::move(s));
    }
    out = std::move(satellites);
    return true;
}

// Records or entries: an array of hex strings, each at least `minSize`
// bytes and, when `exactSize` is set, exactly that long.
bool readRecords(JsonReader& r, const Json& j, const std::string& path, std::size_t minSize,
                 bool exactSize, std::vector<Bytes>& out) {
    if (!r.array(j, path)) {
        return false;
    }
    std::vector<Bytes> records;
    for (std::size_t i = 0; i < j.size(); ++i) {
        Bytes record;
        std::string p = indexPath(path, i);
        if (!r.hexValue(j[i], p, record)) {
            return false;
        }
        // SDR records need at least 5 bytes, and SEL entries need exactly 16. For example a
        // 15-byte SEL entry fails with "expected 16 bytes, found 15".
        if (record.size() < minSize || (exactSize && record.size() != minSize)) {
            return r.fail(p, std::string(exactSize ? "expected " : "expected at least ") +
                                 std::to_string(minSize) + " bytes, found " +
                                 std::to_string(record.size()));
        }
        records.push_back(std::move(record));
    }
    out = std::move(records);
    return true;
}

// An absent "records" key keeps the current records.
bool readSdr(JsonReader& r, const Json& j, SdrRepository& s) {
    const std::string p = "sdr";
    return r.object(j, p, {"records", "add_timestamp", "erase_timestamp", "capacity"}) &&
           (!j.contains("records") ||
            readRecords(r, j["records"], "sdr.records", 5, false, s.records)) &&
           r.count(j, p, "add_timestamp", kMaxU32, s.addTimestamp) &&
           r.count(j, p, "erase_timestamp", kMaxU32, s.eraseTimestamp) &&
           readCount(r, j, p, "capacity", kMaxU16, s.capacity);
}

// Entries are checked at exactly 16 bytes each, and first_id is a hex word rather than a number.
bool readSel(JsonReader& r, const Json& j, SelLog& s) {
    const std::string p = "sel";
    return r.object(j, p,
                    {"entries", "first_id", "capacity", "add_timestamp", "erase_timestamp"}) &&
           (!j.contains("entries") ||
            readRecords(r, j["entries"], "sel.entries", 16, true, s.entries)) &&
           r.word(j, p, "first_id", s.firstId) &&
           readCount(r, j, p, "capacity", kMaxU16, s.capacity) &&
           r.count(j, p, "add_timestamp", kMaxU32, s.addTimestamp) &&
           r.count(j, p, "erase_timestamp", kMaxU32, s.eraseTimestamp);
}

} // namespace

bool readPef(JsonReader& r, const Json& j, PefConfig& out);
bool readMbmc(JsonReader& r, const Json& j, MbmcState& out);
bool readLan(JsonReader& r, const Json& j, std::vector<LanParameter>& out);
bool readSmbios(JsonReader& r, const Json& j, Smbios& out);
bool readPci(JsonReader& r, const Json& j, std::vector<PciFunction>& out);
bool readFaults(JsonReader& r, const Json& j, std::vector<FaultRule>& out);

namespace {

// A missing "format" means version 1. A non-integer value such as "1" or 1.5 fails, and any other
// integer, e.g. 2, fails at the root with "unknown format version 2".
bool readFormat(JsonReader& r, const Json& j) {
    auto it = j.find("format");
    if (it == j.end()) {
        return true;
    }
    if (!it->is_number_integer()) {
        return r.fail("format", "expected a number");
    }
    if (it->get<std::int64_t>() != kMachineFormat) {
        return r.fail("", "unknown format version " + it->dump());
    }
    return true;
}

// The name starts as the current interface's name, so JsonReader::text begins from that value. An
// unknown name fails, and the message lists the three accepted names.
bool readInterface(JsonReader& r, const Json& j, InterfaceKind& out) {
    std::string name(interfaceName(out));
    if (!r.text(j, "", "interface", name)) {
        return false;
    }
    auto kind = interfaceFromName(name);
    if (!kind) {
        return r.fail("interface", "unknown interface \"" + name + "\" (kcs, mbmc or none)");
    }
    out = *kind;
    return true;
}

// The diskette count is limited to 0 through 4.
bool readEquipment(JsonReader& r, const Json& j, std::uint8_t& diskettes) {
    return r.object(j, "equipment", {"diskettes"}) &&
           readCount(r, j, "equipment", "diskettes", 4, diskettes);
}

// The password must decode to exactly 16 bytes; for example 15 bytes fails with "expected 16
// bytes". The current value is the starting value.
bool readPassword(JsonReader& r, const Json& j, Bytes& out) {
    Bytes password = out;
    if (!r.bytes(j, "", "user_password", password)) {
        return false;
    }
    if (password.size() != 16) {
        return r.fail("user_password", "expected 16 bytes");
    }
    out = std::move(password);
    return true;
}

// Each present section is read by its reader; an absent one keeps its default.
template <typename Reader, typename Target>
bool section(JsonReader& r, const Json& j, const char* key, Reader reader, Target& target) {
    return !j.contains(key) || reader(r, j[key], target);
}

} // namespace

// Everything is read into the local `s`, and `out` is moved only after the whole chain passed, so
// a failed read leaves the caller's state as it was. "fru" and "i2c" are read without `section`
// because their readers also take a path, which the `section` call shape has no slot for.
// readFormat is skipped for a non-object so that r.object reports that error.
bool machineFromJson(const Json& json, MachineState& out, std::string& error) {
    JsonReader r;
    MachineState s;
    // The version comes first: a newer file may hold keys this reader does not know.
    bool ok = (!json.is_object() || readFormat(r, json)) &&
              r.object(json, "",
                       {"format", "interface", "bmc", "fru", "i2c", "ipmb", "sdr", "sel", "pef",
                        "mbmc", "user_password", "lan", "smbios", "pnp_bios", "pci", "equipment",
                        "faults", "oem_config"}) &&
              readInterface(r, json, s.interface) && section(r, json, "bmc", readBmc, s.bmc) &&
              (!json.contains("fru") || readFruDevices(r, json["fru"], "fru", s.fru)) &&
              (!json.contains("i2c") || readI2c(r, json["i2c"], "i2c", s.i2c)) &&
              section(r, json, "ipmb", readSatellites, s.ipmb) &&
              section(r, json, "sdr", readSdr, s.sdr) && section(r, json, "sel", readSel, s.sel) &&
              section(r, json, "pef", readPef, s.pef) &&
              section(r, json, "mbmc", readMbmc, s.mbmc) && readPassword(r, json, s.userPassword) &&
              section(r, json, "lan", readLan, s.lan) &&
              section(r, json, "smbios", readSmbios, s.smbios) &&
              r.flag(json, "", "pnp_bios", s.pnpBios) && section(r, json, "pci", readPci, s.pci) &&
              section(r, json, "equipment", readEquipment, s.diskettes) &&
              section(r, json, "faults", readFaults, s.faults) &&
              section(r, json, "oem_config", readOemConfig, s.oemConfig);
    // The error is the message recorded by the first failing reader.
    if (!ok) {
        error = r.error();
        return false;
    }
    out = std::move(s);
    return true;
}

bool machineFromText(std::string_view text, MachineState& out, std::string& error) {
    Json json;
    try {
        json = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = e.what();
        std::size_t at = what.find("at line ");
        std::size_t detail = what.find(": ", at == std::string::npos ? 0 : at);
        std::string where = at == std::string::npos
                                ? "byte " + std::to_string(e.byte)
                                : what.substr(at + 3, what.find(',', at) - at - 3);
        error = where + ": " + (detail == std::string::npos ? what : what.substr(detail + 2));
        return false;
    } catch (const Json::exception& e) {
        // A number too large for any type: "[json.exception.out_of_range.406] number overflow ..."
        std::string what = e.what();
        // parse_error derives from Json::exception, so parse errors are caught above and other
        // JSON errors land here. This drops the bracketed tag, leaving e.g. "number overflow ...".
        std::size_t tag = what.find("] ");
        error = tag == std::string::npos ? what : what.substr(tag + 2);
        return false;
    }
    // The text is valid JSON at this point, so the content checks decide the result.
    return machineFromJson(json, out, error);
}

} // namespace sim
