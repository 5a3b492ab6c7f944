#pragma once

#include "hw/smbios_image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Presenting the SMBIOS table the kernel exports in sysfs (smbios_entry_point
// and DMI) to programs that only know the SMBIOS 2.x way of finding it: an
// "_SM_" entry point in the F segment. UEFI machines and SMBIOS 3 firmware
// have none there; the backend then lays a synthesized one over its view of
// the F segment and serves the table bytes at the address that entry names.
namespace hw {

inline constexpr const char* kKernelDmiTables = "/sys/firmware/dmi/tables";

struct SmbiosPresentation {
    std::uint32_t entryAddress = 0; // 16-byte aligned, in the F segment
    Bytes entryPoint;               // kEntryPoint2Length bytes
    std::uint64_t tableAddress = 0;
    Bytes table;
};

// Where the synthesized entry point goes: the first 16-byte boundary of the
// F segment (given as `fSegment`, starting at F0000h) that starts 32 bytes
// of one value (00h or FFh: nothing there) and does not overlap the range
// [avoidFrom, avoidTo). F0000h when there is none.
std::uint32_t chooseEntrySlot(std::span<const std::uint8_t> fSegment, std::uint64_t avoidFrom,
                              std::uint64_t avoidTo);

// Builds the presentation from the kernel's entry point and table images.
// None, with `error` set, when they do not form a table the 2.x fields can
// describe.
std::optional<SmbiosPresentation> presentKernelTables(std::span<const std::uint8_t> fSegment,
                                                      std::span<const std::uint8_t> entryPoint,
                                                      std::span<const std::uint8_t> dmi,
                                                      std::string& error);

// The same from the files smbios_entry_point and DMI in `directory`.
std::optional<SmbiosPresentation> presentKernelTables(std::span<const std::uint8_t> fSegment,
                                                      const std::string& directory,
                                                      std::string& error);

} // namespace hw
