/*
 * Reads the board-level sections of a machine file into their MachineState parts for
 * machineFromJson: PEF, MBMC memory and password, LAN parameters, SMBIOS, PCI functions and fault
 * rules. Most readers build a local value and assign `out` only after every item passed, and every
 * reader stops at the first JsonReader failure so the error names one path. The text forms that
 * machine_json_write.cpp produces are parsed back here with range checks: "selector:set" keys,
 * 4-digit hex run addresses, "major.minor", "bus:device.function" and "vendor:device".
 */
#include "sim/machine/hex.h"
#include "sim/machine/json_reader.h"
#include "sim/machine/machine_json.h"

#include <cstdio>

namespace sim {
namespace {

// Bound for the skip and times counts.
constexpr std::uint32_t kMaxU32 = 0xFFFFFFFF;
constexpr std::size_t kPasswordOffset = 0x3B; // 16 bytes after the configuration byte
constexpr std::size_t kPasswordSize = 16;

// Splits at the first colon and parses each side as 2-digit hex, so "01:02" gives selector 1, set
// 2. A key without a colon fails at "pef.sets.KEY".
bool readSetKey(JsonReader& r, const std::string& key, const std::string& path,
                std::pair<std::uint8_t, std::uint8_t>& out) {
    std::size_t colon = key.find(':');
    std::uint32_t selector = 0;
    std::uint32_t set = 0;
    if (colon == std::string::npos || !parseHexNumber(key.substr(0, colon), 2, selector) ||
        !parseHexNumber(key.substr(colon + 1), 2, set)) {
        return r.fail(childPath(path, key), "key is not \"selector:set\" in hex");
    }
    out = {static_cast<std::uint8_t>(selector), static_cast<std::uint8_t>(set)};
    return true;
}

// The key is a 4-digit hex start address, and its bytes are copied into the memory already built.
// For example, with 0x100 bytes of memory, key "00FE" with 3 bytes reaches 0x101 and fails.
bool readRun(JsonReader& r, const std::string& key, const Json& value, const std::string& path,
             Bytes& memory) {
    std::uint32_t address = 0;
    Bytes data;
    std::string p = childPath(path, key);
    if (!r.hexKey(key, path, 4, address) || !r.hexValue(value, p, data)) {
        return false;
    }
    if (address + data.size() > memory.size()) {
        return r.fail(p, "runs past the end of the memory");
    }
    std::copy(data.begin(), data.end(), memory.begin() + address);
    return true;
}

// The password is stored as text at 003Bh to 004Ah, zero-padded to 16 bytes. It is applied after
// the memory runs, so it overrides any run bytes there. The writer saves it only as part of those
// runs.
bool readPassword(JsonReader& r, const Json& j, Bytes& memory) {
    std::string password;
    // Success when "password" is absent, because text records no error then. Failure when text
    // itself failed, because an error is recorded.
    if (!r.text(j, "mbmc", "password", password) || !j.contains("password")) {
        return r.error().empty();
    }
    if (password.size() > kPasswordSize) {
        return r.fail("mbmc.password", "expected at most 16 characters");
    }
    if (memory.size() < kPasswordOffset + kPasswordSize) {
        return r.fail("mbmc.password", "the memory ends before 004Bh");
    }
    // Zeroing first means a short password such as "abc" leaves 61 62 63 followed by 13 zero
    // bytes, with no earlier bytes remaining.
    std::fill_n(memory.begin() + kPasswordOffset, kPasswordSize, 0);
    std::copy(password.begin(), password.end(), memory.begin() + kPasswordOffset);
    return true;
}

// Appends to `out`; readStructure passes a fresh structure each time.
bool readStrings(JsonReader& r, const Json& j, const std::string& path,
                 std::vector<std::string>& out) {
    if (!r.array(j, path)) {
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        // An empty string or a zero byte would end the structure's string set early.
        if (!j[i].is_string() || j[i].get_ref<const std::string&>().empty() ||
            j[i].get_ref<const std::string&>().find('\0') != std::string::npos) {
            return r.fail(indexPath(path, i), "expected a non-empty string");
        }
        out.push_back(j[i].get<std::string>());
    }
    return true;
}

// The type is limited to 0..255 and the handle is a hex word. The fields are limited to 251 bytes,
// so with the 4-byte SMBIOS structure header the length byte stays at most 255. The length check
// runs only after the strings were read.
bool readStructure(JsonReader& r, const Json& j, const std::string& p, SmbiosStructure& s) {
    std::uint32_t type = 0;
    if (!r.object(j, p, {"type", "handle", "fields", "strings"}) ||
        !r.count(j, p, "type", 0xFF, type) || !r.word(j, p, "handle", s.handle) ||
        !r.bytes(j, p, "fields", s.fields) ||
        (j.contains("strings") &&
         !readStrings(r, j["strings"], childPath(p, "strings"), s.strings))) {
        return false;
    }
    s.type = static_cast<std::uint8_t>(type);
    if (s.fields.size() > 0xFB) {
        return r.fail(childPath(p, "fields"), "longer than 251 bytes");
    }
    return true;
}

// The version text starts from the current version. sscanf returns 2 only when nothing follows the
// minor number: "2.4" passes, while "2.4x" (3 items) and "2" (1 item) fail.
bool readVersion(JsonReader& r, const Json& j, Smbios& out) {
    std::string version = std::to_string(out.major) + "." + std::to_string(out.minor);
    unsigned major = 0;
    unsigned minor = 0;
    char end = 0;
    if (!r.text(j, "smbios", "version", version)) {
        return false;
    }
    if (std::sscanf(version.c_str(), "%u.%u%c", &major, &minor, &end) != 2 || major > 255 ||
        minor > 255) {
        return r.fail("smbios.version", "expected \"major.minor\" such as \"2.4\"");
    }
    out.major = static_cast<std::uint8_t>(major);
    out.minor = static_cast<std::uint8_t>(minor);
    return true;
}

// "%2x:%2x.%1u%c" reads up to two hex digits for bus and device and one decimal digit for the
// function. Trailing text fills `end` and makes the count 4. For example "00:20.0" fails because
// the device exceeds 1Fh.
bool readBdf(JsonReader& r, const Json& j, const std::string& p, PciFunction& f) {
    std::string text = "00:00.0";
    unsigned bus = 0;
    unsigned device = 0;
    unsigned function = 0;
    char end = 0;
    if (!r.text(j, p, "bdf", text)) {
        return false;
    }
    if (std::sscanf(text.c_str(), "%2x:%2x.%1u%c", &bus, &device, &function, &end) != 3 ||
        bus > 0xFF || device > 0x1F || function > 7) {
        return r.fail(childPath(p, "bdf"), "expected bus:device.function such as \"00:1f.3\"");
    }
    f.bus = static_cast<std::uint8_t>(bus);
    f.device = static_cast<std::uint8_t>(device);
    f.function = static_cast<std::uint8_t>(function);
    return true;
}

// "id" must be exactly 9 characters with the colon at index 4. "class" is one hex word whose high
// byte is the class code and low byte the subclass, so "0C05" gives 0Ch and 05h.
bool readPciIds(JsonReader& r, const Json& j, const std::string& p, PciFunction& f) {
    std::string id = hexNumber(f.vendor, 4) + ":" + hexNumber(f.deviceId, 4);
    std::uint32_t vendor = 0;
    std::uint32_t device = 0;
    if (!r.text(j, p, "id", id)) {
        return false;
    }
    if (id.size() != 9 || id[4] != ':' || !parseHexNumber(id.substr(0, 4), 4, vendor) ||
        !parseHexNumber(id.substr(5), 4, device)) {
        return r.fail(childPath(p, "id"), "expected vendor:device such as \"8086:2930\"");
    }
    f.vendor = static_cast<std::uint16_t>(vendor);
    f.deviceId = static_cast<std::uint16_t>(device);
    std::uint16_t classWord = static_cast<std::uint16_t>(f.classCode << 8 | f.subclass);
    if (!r.word(j, p, "class", classWord)) {
        return false;
    }
    f.classCode = static_cast<std::uint8_t>(classWord >> 8);
    f.subclass = static_cast<std::uint8_t>(classWord);
    return true;
}

// The early form {"reply": {"cc": "C5"}} stands for kind "cc" with that code.
bool readReply(JsonReader& r, const Json& j, const std::string& p, std::string& kind,
               FaultRule& rule) {
    // An explicit "kind" is kept, and the reply form only fills in "cc" when no kind was given.
    // readFault reads a top-level "cc" afterwards, so when both appear the top-level one wins.
    if (!j.contains("reply")) {
        return true;
    }
    std::string replyPath = childPath(p, "reply");
    if (!r.object(j["reply"], replyPath, {"cc"}) || !r.byte(j["reply"], replyPath, "cc", rule.cc)) {
        return false;
    }
    if (kind.empty()) {
        kind = "cc";
    }
    return true;
}

// The kind is resolved before the other fields because the upper bound for "length" depends on it.
// A missing kind fails with "missing".
bool readFault(JsonReader& r, const Json& j, const std::string& p, FaultRule& rule) {
    std::string kind;
    if (!r.object(j, p,
                  {"kind", "netfn", "cmd", "data", "bridged", "skip", "times", "cc", "length",
                   "reply", "answer_data"}) ||
        !r.text(j, p, "kind", kind) || !readReply(r, j, p, kind, rule)) {
        return false;
    }
    auto parsed = faultKindFromName(kind);
    if (!parsed) {
        return r.fail(childPath(p, "kind"),
                      kind.empty() ? "missing" : "unknown kind \"" + kind + "\"");
    }
    rule.kind = *parsed;
    std::uint8_t netfn = 0;
    std::uint8_t cmd = 0;
    std::uint8_t bridged = 0;
    std::uint32_t times = 0;
    if (!r.byte(j, p, "netfn", netfn) || !r.byte(j, p, "cmd", cmd) ||
        !r.byte(j, p, "bridged", bridged) || !r.bytes(j, p, "data", rule.dataPrefix) ||
        !r.count(j, p, "skip", kMaxU32, rule.skip) || !r.count(j, p, "times", kMaxU32, times) ||
        !r.byte(j, p, "cc", rule.cc) ||
        !r.count(j, p, "length", faultLengthLimit(rule.kind), rule.length) ||
        !r.bytes(j, p, "answer_data", rule.answer)) {
        return false;
    }
    // A NetFn is a 6-bit IPMI field.
    if (netfn > 0x3F) {
        return r.fail(childPath(p, "netfn"), "a NetFn is at most 3F");
    }
    // A present key becomes a set optional even when its value is 0, and an absent key stays
    // nullopt. faultJson writes these keys back only when they are set.
    rule.netfn = j.contains("netfn") ? std::optional<std::uint8_t>(netfn) : std::nullopt;
    rule.cmd = j.contains("cmd") ? std::optional<std::uint8_t>(cmd) : std::nullopt;
    rule.bridged = j.contains("bridged") ? std::optional<std::uint8_t>(bridged) : std::nullopt;
    rule.times = j.contains("times") ? std::optional<std::uint32_t>(times) : std::nullopt;
    return true;
}

} // namespace

// A missing "parameters" or "sets" is read as an empty object through `none`, which lives until
// the function returns. Parameter keys are 2-digit hex selectors.
bool readPef(JsonReader& r, const Json& j, PefConfig& out) {
    if (!r.object(j, "pef", {"parameters", "sets"})) {
        return false;
    }
    PefConfig pef;
    const Json none = Json::object();
    const Json& parameters = j.contains("parameters") ? j["parameters"] : none;
    const Json& sets = j.contains("sets") ? j["sets"] : none;
    if (!parameters.is_object() || !sets.is_object()) {
        return r.fail(parameters.is_object() ? "pef.sets" : "pef.parameters", "expected an object");
    }
    for (const auto& item : parameters.items()) {
        std::uint32_t selector = 0;
        Bytes data;
        if (!r.hexKey(item.key(), "pef.parameters", 2, selector) ||
            !r.hexValue(item.value(), childPath("pef.parameters", item.key()), data)) {
            return false;
        }
        pef.parameters[static_cast<std::uint8_t>(selector)] = std::move(data);
    }
    for (const auto& item : sets.items()) {
        std::pair<std::uint8_t, std::uint8_t> key;
        Bytes data;
        if (!readSetKey(r, item.key(), "pef.sets", key) ||
            !r.hexValue(item.value(), childPath("pef.sets", item.key()), data)) {
            return false;
        }
        pef.sets[key] = std::move(data);
    }
    out = std::move(pef);
    return true;
}

// The size goes up to 0x10000. The memory starts all FFh, the runs are copied in, and then the
// password is laid over them. Only out.memory is replaced.
bool readMbmc(JsonReader& r, const Json& j, MbmcState& out) {
    std::uint32_t size = static_cast<std::uint32_t>(out.memory.size());
    if (!r.object(j, "mbmc", {"size", "memory", "password"}) ||
        !r.count(j, "mbmc", "size", 0x10000, size)) {
        return false;
    }
    Bytes memory(size, 0xFF);
    if (j.contains("memory")) {
        const Json& runs = j["memory"];
        if (!runs.is_object()) {
            return r.fail("mbmc.memory", "expected an object");
        }
        for (const auto& item : runs.items()) {
            if (!readRun(r, item.key(), item.value(), "mbmc.memory", memory)) {
                return false;
            }
        }
    }
    if (!readPassword(r, j, memory)) {
        return false;
    }
    out.memory = std::move(memory);
    return true;
}

bool readLan(JsonReader& r, const Json& j, std::vector<LanParameter>& out) {
    if (!r.array(j, "lan")) {
        return false;
    }
    std::vector<LanParameter> lan;
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string p = indexPath("lan", i);
        LanParameter parameter;
        // The channel starts from LanParameter's default and is limited to 0..15.
        std::uint32_t channel = parameter.channel;
        if (!r.object(j[i], p, {"channel", "selector", "data"}) ||
            !r.count(j[i], p, "channel", 0x0F, channel) ||
            !r.byte(j[i], p, "selector", parameter.selector) ||
            !r.bytes(j[i], p, "data", parameter.data)) {
            return false;
        }
        parameter.channel = static_cast<std::uint8_t>(channel);
        lan.push_back(std::move(parameter));
    }
    out = std::move(lan);
    return true;
}

bool readSmbios(JsonReader& r, const Json& j, Smbios& out) {
    // Starts from a default Smbios rather than `out`, so keys missing from the section take
    // Smbios's defaults.
    Smbios smbios;
    if (!r.object(j, "smbios", {"present", "above_1mb", "version", "structures"}) ||
        !r.flag(j, "smbios", "present", smbios.present) ||
        !r.flag(j, "smbios", "above_1mb", smbios.aboveOneMb) || !readVersion(r, j, smbios)) {
        return false;
    }
    if (j.contains("structures")) {
        const Json& list = j["structures"];
        if (!r.array(list, "smbios.structures")) {
            return false;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            SmbiosStructure s;
            if (!readStructure(r, list[i], indexPath("smbios.structures", i), s)) {
                return false;
            }
            smbios.structures.push_back(std::move(s));
        }
    }
    out = std::move(smbios);
    return true;
}

bool readPci(JsonReader& r, const Json& j, std::vector<PciFunction>& out) {
    if (!r.array(j, "pci")) {
        return false;
    }
    std::vector<PciFunction> pci;
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string p = indexPath("pci", i);
        PciFunction f;
        if (!r.object(j[i], p, {"bdf", "id", "class", "command", "bar20"}) ||
            !readBdf(r, j[i], p, f) || !readPciIds(r, j[i], p, f) ||
            !r.word(j[i], p, "command", f.command) || !r.hexNumber(j[i], p, "bar20", 8, f.bar20)) {
            return false;
        }
        pci.push_back(f);
    }
    out = std::move(pci);
    return true;
}

// The rules keep their file order.
bool readFaults(JsonReader& r, const Json& j, std::vector<FaultRule>& out) {
    if (!r.array(j, "faults")) {
        return false;
    }
    std::vector<FaultRule> faults;
    for (std::size_t i = 0; i < j.size(); ++i) {
        FaultRule rule;
        if (!readFault(r, j[i], indexPath("faults", i), rule)) {
            return false;
        }
        faults.push_back(std::move(rule));
    }
    out = std::move(faults);
    return true;
}

} // namespace sim
