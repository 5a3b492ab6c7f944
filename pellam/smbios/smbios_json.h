#pragma once

#include "smbios/smbios_structure.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

namespace pellam {

// A system (type 1), board (type 2) or chassis (type 3) structure as the
// SMBIOS display shows it: type, handle, length, the shown values by name
// (`shown`: the four texts of its display lines, cleaned as shown), every
// string of its set, and all of its bytes as hex.
nlohmann::ordered_json smbiosBlockJson(const SmbiosStructure& structure,
                                       const std::array<std::string, 4>& shown);

} // namespace pellam
