#pragma once

#include "hw/smbios_image.h"
#include "platform/bios.h"

#include <cstdint>
#include <span>
#include <vector>

// The PnP BIOS SMBIOS functions 50h and 51h answered from the structure
// table itself: Linux cannot call the BIOS's real-mode entry.
namespace hw {

// SMBIOS 2.x DMI_BAD_PARAMETER: the storage selector given to 51h does not
// address the structure storage.
inline constexpr std::uint16_t kPnpBadParameter = 0x84;

// Function 50h for the table `info` describes.
std::uint16_t pnpSmbiosInfo(const EntryPointInfo& info, platform::PnpSmbiosInfo& out);

// The selector function 51h expects: the storage base shifted right by 4.
std::uint16_t pnpStorageSelector(const EntryPointInfo& info);

// Function 51h over the table image (the bytes at info.tableAddress). Handle
// 0 names the first structure, any other the structure with that handle;
// `handle` becomes the next structure's handle, FFFFh after the last.
std::uint16_t pnpSmbiosStructure(const EntryPointInfo& info, std::span<const std::uint8_t> table,
                                 std::uint16_t& handle, std::vector<std::uint8_t>& structure,
                                 std::uint16_t selector);

} // namespace hw
