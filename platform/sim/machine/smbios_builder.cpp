/*
 * Implements StructureBuilder. Each appender pushes bytes onto the formatted-area fields in call
 * order and returns the builder so that calls chain. Wider integers are split into u8 calls, LS
 * byte first.
 */
#include "sim/machine/smbios_builder.h"

namespace sim {

StructureBuilder::StructureBuilder(std::uint8_t type, std::uint16_t handle) {
    s_.type = type;
    s_.handle = handle;
}

StructureBuilder& StructureBuilder::u8(std::uint8_t value) {
    s_.fields.push_back(value);
    return *this;
}

StructureBuilder& StructureBuilder::u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    return u8(static_cast<std::uint8_t>(value >> 8));
}

StructureBuilder& StructureBuilder::u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value));
    return u16(static_cast<std::uint16_t>(value >> 16));
}

StructureBuilder& StructureBuilder::u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value));
    return u32(static_cast<std::uint32_t>(value >> 32));
}

StructureBuilder& StructureBuilder::bytes(std::initializer_list<std::uint8_t> values) {
    s_.fields.insert(s_.fields.end(), values);
    return *this;
}

// The string number is the size of the string set after the push, so the first string is 1, the
// second 2, and so on; empty text adds nothing and writes 0.
StructureBuilder& StructureBuilder::str(const std::string& text) {
    if (text.empty()) {
        return u8(0);
    }
    s_.strings.push_back(text);
    return u8(static_cast<std::uint8_t>(s_.strings.size()));
}

// Strings added here count toward the numbers that later str calls receive.
StructureBuilder& StructureBuilder::extraString(const std::string& text) {
    s_.strings.push_back(text);
    return *this;
}

} // namespace sim
