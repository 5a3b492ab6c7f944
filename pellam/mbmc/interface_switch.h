#pragma once

#include "core/run_context.h"
#include "core/transport_state.h"
#include "mbmc/mbmc_steps.h"

#include <cstdint>

namespace pellam {

// While it lives, the run talks to the mBMC over its SMBus: a board reached
// by KCS has its SMBus access enabled (up to three tries; the work goes on
// whether it could be or not), the SMBus host controller looked up, and the
// mBMC addressed at 84h. When it ends the interface, the SMBus base and the
// slave address are the board's own again and the access is disabled (up to
// three tries). On a board reached through the mBMC it does nothing.
class MbmcInterfaceSwitch {
  public:
    MbmcInterfaceSwitch(RunContext& run, TransportState& transport, const MbmcSteps& steps);
    ~MbmcInterfaceSwitch();
    MbmcInterfaceSwitch(const MbmcInterfaceSwitch&) = delete;
    MbmcInterfaceSwitch& operator=(const MbmcInterfaceSwitch&) = delete;

  private:
    RunContext& run_;
    TransportState& transport_;
    const MbmcSteps& steps_;
    InterfaceKind savedKind_;
    std::uint16_t savedBase_;
    std::uint16_t savedSlave_;
    bool switched_;
};

} // namespace pellam
