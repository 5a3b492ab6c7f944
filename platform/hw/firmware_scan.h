#pragma once

#include "hw/smbios_image.h"
#include "platform/bios.h"
#include "platform/physical_memory.h"

#include <cstdint>
#include <optional>

// Finding the firmware's structures in physical memory the way the programs
// do: "_SM_" on 16-byte boundaries of the F segment, "$PnP" on paragraphs of
// E0000h-FFFE0h with its checksum.
namespace hw {

inline constexpr std::uint32_t kFSegment = 0xF0000;

struct LocatedEntryPoint {
    std::uint32_t address = 0;
    Bytes bytes; // kEntryPoint2Length bytes from the anchor
    EntryPointInfo info;
};

struct PnpHeader {
    std::uint32_t address = 0;
    std::uint8_t version = 0;
    std::uint8_t length = 0;
    platform::PnpEntry entry;
};

// The first "_SM_" anchor with a valid 2.x entry point, or none.
std::optional<LocatedEntryPoint> findSmbiosEntryPoint(platform::PhysicalMemory& memory);

// True when any 16-byte boundary of the F segment holds "_SM_" (valid or not).
bool hasSmbiosAnchor(std::span<const std::uint8_t> fSegment);

// The first checksummed "$PnP" installation structure in `area`, which
// starts at physical `base` (a paragraph boundary).
std::optional<PnpHeader> findPnpHeader(std::span<const std::uint8_t> area, std::uint32_t base);
std::optional<PnpHeader> findPnpHeader(platform::PhysicalMemory& memory);

// The structure table an entry point names: read in place below 1 MB,
// mapped above. Empty when it cannot be read.
Bytes readStructureTable(platform::PhysicalMemory& memory, const EntryPointInfo& info);

} // namespace hw
