#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Result of INT 1Ah AX=B109h: AH is the PCI BIOS return code (00h success,
// 81h function not supported, 87h bad register number, ...), CX the word read.
struct PciBiosWord {
    std::uint8_t status = 0;
    std::uint16_t value = 0;
};

// The real-mode entry of the PnP BIOS as found in the "$PnP" installation
// structure: entry segment (0Fh), entry offset (0Dh), data selector (1Bh).
struct PnpEntry {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    std::uint16_t dataSelector = 0;
};

// Return codes of the PnP BIOS SMBIOS functions (SMBIOS 2.x, DMI_* values).
inline constexpr std::uint16_t kPnpSuccess = 0x00;
inline constexpr std::uint16_t kPnpUnknownFunction = 0x81;
inline constexpr std::uint16_t kPnpFunctionNotSupported = 0x82;
inline constexpr std::uint16_t kPnpInvalidHandle = 0x83;

// Function 50h, Get SMBIOS Information.
struct PnpSmbiosInfo {
    std::uint8_t revision = 0; // BCD, 24h for SMBIOS 2.4
    std::uint16_t structureCount = 0;
    std::uint16_t largestStructure = 0; // bytes, formatted area and strings
    std::uint32_t storageBase = 0;      // 32-bit physical address
    std::uint16_t storageSize = 0;
};

class Bios {
  public:
    virtual ~Bios() = default;
    // PCI BIOS Read Configuration Word (bus, device 0-31, function 0-7, register).
    virtual PciBiosWord pciReadConfigWord(std::uint8_t bus, std::uint8_t device,
                                          std::uint8_t function, std::uint8_t reg) = 0;
    // PnP BIOS function 50h through the given entry. Returns the BIOS code.
    virtual std::uint16_t pnpGetSmbiosInfo(const PnpEntry& entry, PnpSmbiosInfo& info) = 0;
    // PnP BIOS function 51h: fetches the structure with `handle` (0 = first)
    // into `structure` (formatted area and strings) and sets `handle` to the
    // next one (FFFFh after the last). `selector` is the storage selector
    // derived from function 50h. Returns the BIOS code.
    virtual std::uint16_t pnpGetSmbiosStructure(const PnpEntry& entry, std::uint16_t& handle,
                                                std::vector<std::uint8_t>& structure,
                                                std::uint16_t selector) = 0;
    // INT 11h equipment list word: bit 0 diskettes present, bits 7-6 count - 1.
    virtual std::uint16_t equipmentWord() = 0;
};

} // namespace platform
