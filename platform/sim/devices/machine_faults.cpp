/*
 * Reports whether any rule of the kind is usable: it has no times limit or times above zero.
 */
#include "sim/devices/machine_faults.h"

#include <algorithm>

namespace sim {

bool machineFaultActive(const MachineState& state, FaultKind kind) {
    return std::any_of(state.faults.begin(), state.faults.end(), [kind](const FaultRule& rule) {
        return rule.kind == kind && (!rule.times || *rule.times > 0);
    });
}

} // namespace sim
