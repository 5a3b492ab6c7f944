/*
 * Opens the hardware backend: physical memory (the device file or an injected opener) and I/O
 * ports, wrapped in an HwMachine with an HwBios on top. openHardware opens memory first, then
 * ports, and fails with an error naming what is needed. openHardwareOnDemand wraps the openers in
 * OnDemandPorts and OnDemandMemory so they run later, except that ports open at once when access
 * is Now. openMachineMemory prefers the kernel's tables when presentKernelOnly gives them.
 */
#include "hw/hw_machine.h"

#include "hw/dev_mem.h"
#include "hw/firmware_scan.h"
#include "hw/io_ports.h"

#include <array>

namespace hw {
namespace {

// Every refusal names what failed and what the backend needs.
std::string refusal(const std::string& what) {
    return what + " (the hw backend needs root)";
}

std::unique_ptr<platform::Ports> openPorts(const HwOptions& options, std::string& error) {
    // An opener injected through options takes the place of openIoPorts.
    auto ports = options.openPorts ? options.openPorts(error) : openIoPorts(error);
    if (!ports)
        error = refusal(error);
    return ports;
}

// /dev/mem, open and with a readable F segment.
std::unique_ptr<platform::PhysicalMemory> openPhysicalMemory(const HwOptions& options,
                                                             std::string& error) {
    std::unique_ptr<platform::PhysicalMemory> memory =
        options.openDevMem ? options.openDevMem(options.devMem, error)
                           : DevMem::open(options.devMem, error);
    if (!memory) {
        error = refusal(error);
        return nullptr;
    }
    // A device that opens but cannot read the first 16 bytes of the F segment is refused here.
    std::array<std::uint8_t, 16> probe{};
    if (!memory->read(kFSegment, probe)) {
        error = refusal("cannot read the BIOS area from " + options.devMem);
        return nullptr;
    }
    return memory;
}

} // namespace

// The raw memory is wrapped by presentFirmware with options.dmiTables before the other constructor
// is used.
HwMachine::HwMachine(std::unique_ptr<platform::Ports> ports,
                     std::unique_ptr<platform::PhysicalMemory> memory, const HwOptions& options)
    : HwMachine(
          std::move(ports),
          std::unique_ptr<MachineMemory>(presentFirmware(std::move(memory), options.dmiTables)),
          options) {}

HwMachine::HwMachine(std::unique_ptr<platform::Ports> ports, std::unique_ptr<MachineMemory> memory,
                     const HwOptions& options)
    : ports_(std::move(ports)), memory_(std::move(memory)),
      bios_(*ports_, *memory_, options.blockDevices) {}

std::unique_ptr<HwMachine> openHardware(std::string& error) {
    return openHardware(HwOptions{}, error);
}

std::unique_ptr<HwMachine> openHardware(const HwOptions& options, std::string& error) {
    // Memory is opened before ports, so a memory failure returns before any ports are opened.
    auto memory = openPhysicalMemory(options, error);
    if (!memory)
        return nullptr;
    auto ports = openPorts(options, error);
    if (!ports)
        return nullptr;
    return std::make_unique<HwMachine>(std::move(ports), std::move(memory), options);
}

std::unique_ptr<MachineMemory> openMachineMemory(const HwOptions& options, std::string& error) {
    std::string note;
    // When the kernel's tables are enough, the device file is never opened; the note is discarded.
    if (auto kernel = presentKernelOnly(options.dmiTables, note))
        return std::unique_ptr<MachineMemory>(std::move(kernel));
    auto memory = openPhysicalMemory(options, error);
    if (!memory)
        return nullptr;
    return std::unique_ptr<MachineMemory>(presentFirmware(std::move(memory), options.dmiTables));
}

std::unique_ptr<HwMachine> openHardwareOnDemand(const HwOptions& options, PortAccess access,
                                                RefusalHandler refused, std::string& error) {
    std::unique_ptr<platform::Ports> ports;
    if (access == PortAccess::Now) {
        ports = openPorts(options, error);
        if (!ports)
            return nullptr;
    } else {
        // The lambdas capture options by value because they run after this call returns.
        ports = std::make_unique<OnDemandPorts>(
            [options](std::string& e) { return openPorts(options, e); }, refused);
    }
    // refused was copied into the ports above before being moved here, so both wrappers get it.
    std::unique_ptr<MachineMemory> memory = std::make_unique<OnDemandMemory>(
        [options](std::string& e) { return openMachineMemory(options, e); }, std::move(refused));
    return std::make_unique<HwMachine>(std::move(ports), std::move(memory), options);
}

} // namespace hw
