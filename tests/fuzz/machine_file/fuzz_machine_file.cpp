#include "sim/machine/machine_json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any text either is refused with a one-line message or reads into a state
// that is written and read back to the same state.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::MachineState state;
    std::string error;
    if (!sim::machineFromText(text, state, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    sim::MachineState again;
    if (!sim::machineFromText(sim::machineToText(state), again, error) || !(again == state)) {
        std::abort();
    }
    return 0;
}
