#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// Builds SMBIOS structures: the formatted area after the 4-byte header
// (type, length, handle), little-endian words, and the string set. A string
// field holds the 1-based number of its string; 0 means no string.
namespace sim {

class StructureBuilder {
  public:
    StructureBuilder(std::uint8_t type, std::uint16_t handle);
    StructureBuilder& u8(std::uint8_t value);
    StructureBuilder& u16(std::uint16_t value);
    StructureBuilder& u32(std::uint32_t value);
    StructureBuilder& u64(std::uint64_t value);
    StructureBuilder& bytes(std::initializer_list<std::uint8_t> values);
    // Adds the text to the string set (an empty text gives string number 0).
    StructureBuilder& str(const std::string& text);
    // Adds the text to the string set only (OEM strings: no field refers to them).
    StructureBuilder& extraString(const std::string& text);
    SmbiosStructure build() const { return s_; }

  private:
    SmbiosStructure s_;
};

} // namespace sim
