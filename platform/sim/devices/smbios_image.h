#pragma once

#include "platform/bios.h"
#include "sim/machine/machine_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

// The SMBIOS structure table as the firmware lays it out: for each structure
// its type, length (4 + formatted bytes), handle (LS byte first), formatted
// area, then its strings, each 0-terminated, the set ended by a second zero
// (a structure without strings ends with two zeros).
Bytes buildSmbiosTable(const Smbios& smbios);

struct SmbiosStructureSpan {
    std::uint16_t handle = 0;
    std::size_t offset = 0; // from the start of the table
    std::size_t size = 0;   // formatted area and string set
};

struct SmbiosLayout {
    Bytes table;
    std::vector<SmbiosStructureSpan> structures;
    std::uint16_t largestStructure = 0;
};

SmbiosLayout layoutSmbios(const Smbios& smbios);

// The 31-byte SMBIOS 2.x entry point: "_SM_", its checksum, length 1Fh,
// version (06h, 07h), largest structure at 08h, "_DMI_" at 10h with the
// intermediate checksum at 15h, table length at 16h, table address at 18h,
// structure count at 1Ch (all LS byte first) and the BCD revision at 1Eh.
inline constexpr std::size_t kEntryPointLength = 0x1F;
Bytes buildEntryPoint(const Smbios& smbios, const SmbiosLayout& layout, std::uint32_t tableAddress);

// The 21h-byte "$PnP" installation structure, version 10h, with the real-mode
// entry (offset at 0Dh, segment at 0Fh) and data segment (1Bh), checksummed
// over its length (byte 05h).
inline constexpr std::size_t kPnpHeaderLength = 0x21;
Bytes buildPnpHeader(const platform::PnpEntry& entry);

// The byte that makes `bytes` plus itself sum to 0 modulo 256.
std::uint8_t checksumFor(std::span<const std::uint8_t> bytes);

} // namespace sim
