/*
 * Reads typed values out of nlohmann JSON objects and builds dotted paths for error messages. Each
 * reader returns true on success or when the key is absent, and otherwise calls fail, which keeps
 * only the first message. A caller can therefore chain reads with && and report one error at the
 * end. byte and word delegate to hexNumber with 2 and 4 digits; bytes and hexValue go through
 * parseHex.
 */
#include "sim/machine/json_reader.h"

#include "sim/machine/hex.h"

namespace sim {

std::string childPath(const std::string& path, std::string_view key) {
    // An empty path means the document root: childPath("", "sel") is "sel" and childPath("sel",
    // "entries") is "sel.entries".
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string indexPath(const std::string& path, std::size_t index) {
    // Example: indexPath("sel.entries", 2) gives "sel.entries[2]".
    return path + "[" + std::to_string(index) + "]";
}

bool JsonReader::fail(const std::string& path, std::string_view problem) {
    // Later failures still return false but never overwrite the first message.
    if (error_.empty()) {
        error_ = (path.empty() ? std::string() : path + ": ") + std::string(problem);
    }
    return false;
}

bool JsonReader::object(const Json& json, const std::string& path,
                        std::initializer_list<std::string_view> allowed) {
    if (!json.is_object()) {
        // The root has an empty path, so it is named "top level" in the message.
        return fail(path.empty() ? "top level" : path, "expected an object");
    }
    for (const auto& item : json.items()) {
        bool known = false;
        for (std::string_view key : allowed) {
            known = known || key == item.key();
        }
        // Checking stops at the first key not in allowed, and the message names that key's path.
        if (!known) {
            return fail(childPath(path, item.key()), "unknown key");
        }
    }
    return true;
}

bool JsonReader::array(const Json& json, const std::string& path) {
    return json.is_array() || fail(path, "expected an array");
}

bool JsonReader::hexNumber(const Json& object, const std::string& path, std::string_view key,
                           int digits, std::uint32_t& out) {
    auto it = object.find(key);
    if (it == object.end()) {
        // An absent key is not an error and leaves out as it was.
        return true;
    }
    std::uint32_t value = 0;
    // A JSON number is rejected as well; only a string of hex digits is accepted.
    if (!it->is_string() || !parseHexNumber(it->get_ref<const std::string&>(), digits, value)) {
        return fail(childPath(path, key),
                    "expected a hex number of up to " + std::to_string(digits) + " digits");
    }
    out = value;
    return true;
}

bool JsonReader::byte(const Json& object, const std::string& path, std::string_view key,
                      std::uint8_t& out) {
    // Seeding value from out keeps the old byte when the key is absent, because hexNumber does not
    // write in that case.
    std::uint32_t value = out;
    bool ok = hexNumber(object, path, key, 2, value);
    out = static_cast<std::uint8_t>(value);
    return ok;
}

bool JsonReader::word(const Json& object, const std::string& path, std::string_view key,
                      std::uint16_t& out) {
    std::uint32_t value = out;
    bool ok = hexNumber(object, path, key, 4, value);
    out = static_cast<std::uint16_t>(value);
    return ok;
}

bool JsonReader::bytes(const Json& object, const std::string& path, std::string_view key,
                       Bytes& out) {
    auto it = object.find(key);
    return it == object.end() || hexValue(*it, childPath(path, key), out);
}

bool JsonReader::hexValue(const Json& value, const std::string& path, Bytes& out) {
    if (!value.is_string()) {
        return fail(path, "expected a hex string");
    }
    // With ||, fail runs only when parsing fails, and parseHex leaves out untouched then.
    return parseHex(value.get_ref<const std::string&>(), out) || fail(path, "bad hex");
}

bool JsonReader::hexKey(const std::string& key, const std::string& path, int digits,
                        std::uint32_t& out) {
    return parseHexNumber(key, digits, out) ||
           fail(childPath(path, key),
                "key is not a hex number of up to " + std::to_string(digits) + " digits");
}

bool JsonReader::count(const Json& object, const std::string& path, std::string_view key,
                       std::uint32_t max, std::uint32_t& out) {
    auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    // Negative and fractional numbers fail is_number_unsigned. The comparison is done in 64 bits,
    // so a value above max is caught before it is narrowed to 32 bits.
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() > max) {
        return fail(childPath(path, key), "expected a number from 0 to " + std::to_string(max));
    }
    out = it->get<std::uint32_t>();
    return true;
}

bool JsonReader::flag(const Json& object, const std::string& path, std::string_view key,
                      bool& out) {
    auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_boolean()) {
        return fail(childPath(path, key), "expected true or false");
    }
    out = it->get<bool>();
    return true;
}

bool JsonReader::text(const Json& object, const std::string& path, std::string_view key,
                      std::string& out) {
    auto it = object.find(key);
    // As with the other optional readers, a missing key keeps the caller's current string.
    if (it == object.end()) {
        return true;
    }
    if (!it->is_string()) {
        return fail(childPath(path, key), "expected a string");
    }
    out = it->get<std::string>();
    return true;
}

} // namespace sim
