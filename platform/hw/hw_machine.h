#pragma once

#include "hw/hw_bios.h"
#include "hw/kernel_smbios.h"
#include "hw/machine_memory.h"
#include "hw/on_demand.h"
#include "hw/steady_clock.h"

#include <functional>
#include <memory>
#include <string>

// The real machine under Linux: I/O ports, physical memory, BIOS services
// and the clock.
namespace hw {

struct HwOptions {
    std::string devMem = "/dev/mem";
    std::string dmiTables = kKernelDmiTables; // smbios_entry_point and DMI
    std::string blockDevices = "/sys/block";
    // How the I/O ports are reached (iopl); replaced by tests.
    std::function<std::unique_ptr<platform::Ports>(std::string& error)> openPorts;
    // How `devMem` is opened; replaced by tests.
    std::function<std::unique_ptr<platform::PhysicalMemory>(const std::string& path,
                                                            std::string& error)>
        openDevMem;
};

class HwMachine {
  public:
    // Assembles a machine from its ports and physical memory; when the F
    // segment holds no "_SM_" anchor, presents the kernel's SMBIOS tables
    // found under options.dmiTables.
    HwMachine(std::unique_ptr<platform::Ports> ports,
              std::unique_ptr<platform::PhysicalMemory> memory, const HwOptions& options);
    // Assembles a machine from a memory view whose presentation is its own
    // (opened on demand, or built from the kernel's tables).
    HwMachine(std::unique_ptr<platform::Ports> ports, std::unique_ptr<MachineMemory> memory,
              const HwOptions& options);

    platform::Ports& ports() { return *ports_; }
    platform::PhysicalMemory& memory() { return *memory_; }
    platform::Bios& bios() { return bios_; }
    platform::Clock& clock() { return clock_; }

    SmbiosOrigin smbiosOrigin() { return memory_->smbiosOrigin(); }
    // Why the kernel's tables could not be presented (empty otherwise).
    const std::string& smbiosNote() { return memory_->smbiosNote(); }

  private:
    std::unique_ptr<platform::Ports> ports_;
    std::unique_ptr<MachineMemory> memory_;
    HwBios bios_;
    SteadyClock clock_;
};

// Opens this machine's hardware now: physical memory (its F segment must
// read) and the I/O ports. Null, with one line (no newline) in `error`, when
// the process lacks the rights (not root, no I/O privilege, /dev/mem
// missing or unreadable).
std::unique_ptr<HwMachine> openHardware(std::string& error);
std::unique_ptr<HwMachine> openHardware(const HwOptions& options, std::string& error);

// What a run takes of the machine before its first access.
enum class PortAccess { Now, OnDemand };

// Opens this machine's hardware as far as a run needs it: the I/O ports now
// (a transport on the ports; null with `error` when refused) or at their
// first use; physical memory at its first use, and then only when the
// kernel offers no SMBIOS tables to present instead. A refusal at first use
// goes to `refused` with the same line openHardware would give.
std::unique_ptr<HwMachine> openHardwareOnDemand(const HwOptions& options, PortAccess ports,
                                                RefusalHandler refused, std::string& error);

// The programs' memory: the kernel's tables when they can be presented,
// else physical memory (refused like openHardware when it cannot be read).
std::unique_ptr<MachineMemory> openMachineMemory(const HwOptions& options, std::string& error);

} // namespace hw
