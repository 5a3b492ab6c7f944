#pragma once

#include "sim/machine/machine_state.h"

#include <string_view>
#include <vector>

namespace sim {

// The built-in machines: "server" (KCS BMC, IPMI 1.5), "server2" (the same
// with IPMI 2.0 and a SEL whose IDs do not start at 0000h), "mbmc" (the
// mini-BMC on the SMBus, write-protected), "none" (no BMC at all).
// False for an unknown name; `out` is then unchanged.
bool makePreset(std::string_view name, MachineState& out);
const std::vector<std::string_view>& presetNames();

// Makes the SEL hold `count` entries (at most 65535): the server preset's
// events over and over with consecutive record IDs from the SEL's first ID
// on (FFFFh left out), the capacity raised to fit.
void fillSel(SelLog& sel, std::uint32_t count);

} // namespace sim
