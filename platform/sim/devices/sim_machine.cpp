/*
 * Builds the simulated PC. Members are created in declaration order, so the clock exists before
 * the bus and timers, and memory exists before the BIOS. The constructor then attaches the timers
 * and PCI configuration to the bus. It adds the KCS device only for the Kcs interface, and an
 * SMBus controller only when 00:1F.3 has an I/O BAR.
 */
#include "sim/devices/sim_machine.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint32_t kIoSpaceIndicator = 0x01;
constexpr std::uint32_t kSmbusBaseMask = 0xFFE0; // 32-byte aligned I/O window

// The SMBus I/O base of 00:1F.3, or 0 when the function is absent or has no
// I/O window.
std::uint16_t smbusBaseOf(const std::vector<PciFunction>& pci) {
    const auto it = std::find_if(pci.begin(), pci.end(), [](const PciFunction& f) {
        return f.bus == 0 && f.device == SimMachine::kSmbusDevice &&
               f.function == SimMachine::kSmbusFunction;
    });
    // Bit 0 of the BAR marks I/O space. A missing function or a memory BAR yields 0, which means
    // no controller.
    if (it == pci.end() || (it->bar20 & kIoSpaceIndicator) == 0) {
        return 0;
    }
    // The mask keeps bits 5-15: BAR EFA1h gives base EFA0h.
    return static_cast<std::uint16_t>(it->bar20 & kSmbusBaseMask);
}

} // namespace

SimMachine::SimMachine(MachineState& state, BmcEndpoint& bmc, ClockStart start)
    : clock_(start), bus_(clock_), timers_(clock_), pci_(state.pci), memory_(state),
      bios_(state, pci_, memory_) {
    timers_.attachTo(bus_);
    pci_.attachTo(bus_);
    if (state.interface == InterfaceKind::Kcs) {
        kcs_ = std::make_unique<KcsDevice>(clock_, bmc, state.faults);
        kcs_->attachTo(bus_);
    }
    if (const std::uint16_t base = smbusBaseOf(state.pci); base != 0) {
        // The controller exists whenever a base exists, but the mBMC is wired to it only for the
        // Mbmc interface.
        BmcEndpoint* mbmc = state.interface == InterfaceKind::Mbmc ? &bmc : nullptr;
        smbus_ = std::make_unique<SmbusController>(base, mbmc, clock_);
        smbus_->attachTo(bus_);
    }
}

} // namespace sim
