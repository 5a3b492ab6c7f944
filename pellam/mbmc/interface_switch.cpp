/*
 * Scoped switch of the run's interface to the mBMC over the SMBus: the constructor saves the
 * interface kind, SMBus base and slave address before changing anything, and the destructor puts
 * all three back.
 */
#include "mbmc/interface_switch.h"

namespace pellam {
namespace {

constexpr int kSmbusAccessTries = 3;
constexpr std::uint16_t kMbmcSlaveAddress = 0x84;

// Stops at the first success; the last failure is dropped, so a step failing three times is not
// reported.
void tryUpToThreeTimes(const std::function<ErrorCode()>& step) {
    for (int i = 0; i < kSmbusAccessTries; ++i) {
        if (step() == ErrorCode::kSuccess)
            return;
    }
}

} // namespace

MbmcInterfaceSwitch::MbmcInterfaceSwitch(RunContext& run, TransportState& transport,
                                         const MbmcSteps& steps)
    : run_(run), transport_(transport), steps_(steps), savedKind_(run.bmc.interfaceKind),
      savedBase_(transport.smbusBase), savedSlave_(transport.smbusSlaveAddress),
      switched_(savedKind_ != InterfaceKind::Mbmc) {
    if (!switched_)
        return;
    // Access is enabled while the interface is still the board's own, before the kind switches.
    tryUpToThreeTimes(steps_.enableSmbusAccess);
    run_.bmc.interfaceKind = InterfaceKind::Mbmc;
    transport_.smbusSlaveAddress = kMbmcSlaveAddress;
    steps_.findSmbusController();
}

MbmcInterfaceSwitch::~MbmcInterfaceSwitch() {
    if (!switched_)
        return;
    // The kind is restored first, so the disable step goes over the board's own interface.
    run_.bmc.interfaceKind = savedKind_;
    transport_.smbusBase = savedBase_;
    transport_.smbusSlaveAddress = savedSlave_;
    tryUpToThreeTimes(steps_.disableSmbusAccess);
}

} // namespace pellam
