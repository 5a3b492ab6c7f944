#pragma once

#include "sim/machine/machine_state.h"

namespace sim {

// True when the machine file holds a rule of this machine-level kind
// (PciBiosFail, NoSmbiosAnchor, NoPnp, PnpFail) that is still active. These
// rules match no request, so NetFn, command and data prefix are not looked
// at; a rule with times 0 is spent. Firmware faults are fixed for the whole
// run: nothing here counts uses.
bool machineFaultActive(const MachineState& state, FaultKind kind);

} // namespace sim
