#pragma once

#include "core/prg_error.h"
#include "fru/fru_device_access.h"
#include "fru/fru_image.h"
#include "fru/fru_target.h"

#include <array>
#include <cstdint>

namespace pellam {

class LibFunct;

// Reads 8 bytes at offset 0. 0; kEepromReadFailed when the read fails;
// kHeaderChecksumInvalid when the header is not valid (a sum that is not 0,
// or eight 00h bytes). Not reported.
ErrorCode ReadCommonHeader(FruDeviceAccess& access, const FruTarget& target,
                           std::array<std::uint8_t, fru_header::kSize>& header);

// Reads a device's FRU storage image into `image`: common header, area
// lengths, internal-use area, the three information areas with their fields
// (checked for length, padding and checksum) and the MultiRecord records.
// Returns the first fault, not reported; what was read before it stays. A
// header fault sets the total length to 0 (an unreadable device). A damaged
// information area (length byte, padding, checksum) is blanked with its
// fault kept in the area, and the read goes on: the result is then the
// image's firstAreaFault() and every other area holds what the device has.
ErrorCode ReadFruDevice(FruDeviceAccess& access, LibFunct& console, const FruTarget& target,
                        FruImage& image, bool newFormat);

} // namespace pellam
