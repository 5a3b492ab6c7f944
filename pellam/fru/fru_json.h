#pragma once

#include "fru/fru_image.h"
#include "fru/fru_target.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

namespace pellam {

// Where the display looked: NVS type, controller, device ID, LUN, bus and
// the device address in the target's first slot.
nlohmann::ordered_json fruTargetJson(const FruTarget& target);

// A board or product area that is there and was read whole, but whose
// format version byte is not 01h (the display's "EEPROM not initialized").
bool fruAreaUninitialized(const FruImage& image, InfoAreaKind kind);

// The device as one object: the target, the common header, the internal-use
// area, the three information areas (each null when absent, else "ok" with
// its fields by name, type, decoded value and raw bytes, or "damaged" /
// "not_initialized" with the code and message the display reports), the
// MultiRecord records and `raw`, the device's bytes up to the end of its
// last area, as hex.
nlohmann::ordered_json fruDeviceJson(const FruTarget& target, const FruImage& image, bool newFormat,
                                     std::span<const std::uint8_t> raw);

} // namespace pellam
