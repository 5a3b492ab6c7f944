#pragma once

#include "hw/firmware_view.h"
#include "hw/hw_bios.h"
#include "hw/kernel_smbios.h"
#include "hw/steady_clock.h"

#include <memory>
#include <string>

// The real machine under Linux: I/O ports, physical memory, BIOS services
// and the clock, for a process running as root.
namespace hw {

struct HwOptions {
    std::string devMem = "/dev/mem";
    std::string dmiTables = kKernelDmiTables; // smbios_entry_point and DMI
    std::string blockDevices = "/sys/block";
};

// How the SMBIOS table reached the programs' view of memory.
enum class SmbiosOrigin {
    None,        // no "_SM_" in the F segment and no usable kernel tables
    Firmware,    // the firmware's own "_SM_" entry point
    Synthesized, // a 2.x entry point built from the kernel's tables
};

class HwMachine {
  public:
    // Assembles a machine from its ports and physical memory; when the F
    // segment holds no "_SM_" anchor, presents the kernel's SMBIOS tables
    // found under options.dmiTables.
    HwMachine(std::unique_ptr<platform::Ports> ports,
              std::unique_ptr<platform::PhysicalMemory> memory, const HwOptions& options);

    platform::Ports& ports() { return *ports_; }
    platform::PhysicalMemory& memory() { return view_; }
    platform::Bios& bios() { return bios_; }
    platform::Clock& clock() { return clock_; }

    SmbiosOrigin smbiosOrigin() const { return origin_; }
    // Why the kernel's tables could not be presented (empty otherwise).
    const std::string& smbiosNote() const { return note_; }

  private:
    void presentSmbios(const std::string& dmiTables);

    std::unique_ptr<platform::Ports> ports_;
    FirmwareView view_;
    HwBios bios_;
    SteadyClock clock_;
    SmbiosOrigin origin_ = SmbiosOrigin::None;
    std::string note_;
};

// Opens this machine's hardware. Null, with one line (no newline) in
// `error`, when the process lacks the rights (not root, no I/O privilege,
// /dev/mem missing or unreadable).
std::unique_ptr<HwMachine> openHardware(std::string& error);
std::unique_ptr<HwMachine> openHardware(const HwOptions& options, std::string& error);

} // namespace hw
