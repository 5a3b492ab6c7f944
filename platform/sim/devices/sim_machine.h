#pragma once

#include "sim/bmc/bmc_model.h"
#include "sim/devices/kcs_device.h"
#include "sim/devices/pc_timers.h"
#include "sim/devices/pci_config.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/sim_bios.h"
#include "sim/devices/sim_memory.h"
#include "sim/devices/smbus_controller.h"
#include "sim/devices/virtual_clock.h"
#include "sim/machine/machine_state.h"

#include <memory>

namespace sim {

// The simulated PC around a BMC: virtual clock, I/O space with the timer
// ports, PCI configuration, the KCS interface (interface kind Kcs) and the
// SMBus host controller of PCI 00:1F.3 (whenever the machine lists that
// function with an I/O base; the mBMC answers on it for interface kind Mbmc
// only), physical memory with the firmware's SMBIOS and PnP data, and the
// BIOS services. The firmware data is laid out once, from the state at
// construction; `state` and `bmc` must outlive the machine.
class SimMachine {
  public:
    static constexpr std::uint8_t kSmbusDevice = 0x1F;
    static constexpr std::uint8_t kSmbusFunction = 0x03;

    SimMachine(MachineState& state, BmcEndpoint& bmc, ClockStart start = {});
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    platform::Ports& ports() { return bus_; }
    platform::PhysicalMemory& memory() { return memory_; }
    platform::Bios& bios() { return bios_; }
    VirtualClock& clock() { return clock_; }

    bool hasKcs() const { return kcs_ != nullptr; }
    // I/O base of the SMBus host controller, 0 when the machine has none.
    std::uint16_t smbusBase() const { return smbus_ ? smbus_->base() : 0; }

  private:
    VirtualClock clock_;
    PortBus bus_;
    PcTimers timers_;
    PciConfig pci_;
    SimMemory memory_;
    SimBios bios_;
    std::unique_ptr<KcsDevice> kcs_;
    std::unique_ptr<SmbusController> smbus_;
};

} // namespace sim
