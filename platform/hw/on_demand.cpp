#include "hw/on_demand.h"

#include <cstdlib>

namespace hw {
namespace {

// Opens once; a refused opening goes to the handler, which ends the run.
template <class T, class Opener>
T& openOnce(std::unique_ptr<T>& inner, const Opener& open, const RefusalHandler& refused) {
    if (!inner) {
        std::string error;
        inner = open(error);
        if (!inner) {
            refused(error);
            std::abort(); // the handler must not return
        }
    }
    return *inner;
}

} // namespace

platform::Ports& OnDemandPorts::inner() {
    return openOnce(inner_, open_, refused_);
}

MachineMemory& OnDemandMemory::inner() {
    return openOnce(inner_, open_, refused_);
}

} // namespace hw
