#include "mbmc/interface_switch.h"

namespace pellam {
namespace {

constexpr int kSmbusAccessTries = 3;
constexpr std::uint16_t kMbmcSlaveAddress = 0x84;

void tryUpToThreeTimes(const std::function<ErrorCode()>& step) {
    for (int i = 0; i < kSmbusAccessTries; ++i) {
        if (step() == ErrorCode::kSuccess)
            return;
    }
}

} // namespace

MbmcInterfaceSwitch::MbmcInterfaceSwitch(RunContext& run, const MbmcSteps& steps)
    : run_(run), steps_(steps), savedKind_(run.bmc.interfaceKind),
      savedBase_(run.transport.smbusBase), savedSlave_(run.transport.smbusSlaveAddress),
      switched_(savedKind_ != InterfaceKind::Mbmc) {
    if (!switched_)
        return;
    tryUpToThreeTimes(steps_.enableSmbusAccess);
    run_.bmc.interfaceKind = InterfaceKind::Mbmc;
    run_.transport.smbusSlaveAddress = kMbmcSlaveAddress;
    steps_.findSmbusController();
}

MbmcInterfaceSwitch::~MbmcInterfaceSwitch() {
    if (!switched_)
        return;
    run_.bmc.interfaceKind = savedKind_;
    run_.transport.smbusBase = savedBase_;
    run_.transport.smbusSlaveAddress = savedSlave_;
    tryUpToThreeTimes(steps_.disableSmbusAccess);
}

} // namespace pellam
