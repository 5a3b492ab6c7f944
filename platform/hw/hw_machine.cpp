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

} // namespace

HwMachine::HwMachine(std::unique_ptr<platform::Ports> ports,
                     std::unique_ptr<platform::PhysicalMemory> memory, const HwOptions& options)
    : ports_(std::move(ports)), view_(std::move(memory)),
      bios_(*ports_, view_, options.blockDevices) {
    presentSmbios(options.dmiTables);
}

void HwMachine::presentSmbios(const std::string& dmiTables) {
    Bytes fSegment(platform::kBiosAreaEnd - kFSegment + 1);
    if (!view_.read(kFSegment, fSegment)) {
        note_ = "the F segment cannot be read";
        return;
    }
    if (hasSmbiosAnchor(fSegment)) {
        origin_ = SmbiosOrigin::Firmware;
        return;
    }
    auto presentation = presentKernelTables(fSegment, dmiTables, note_);
    if (!presentation)
        return;
    view_.addOverlay(presentation->tableAddress, std::move(presentation->table));
    view_.addOverlay(presentation->entryAddress, std::move(presentation->entryPoint));
    origin_ = SmbiosOrigin::Synthesized;
}

std::unique_ptr<HwMachine> openHardware(std::string& error) {
    return openHardware(HwOptions{}, error);
}

std::unique_ptr<HwMachine> openHardware(const HwOptions& options, std::string& error) {
    auto memory = DevMem::open(options.devMem, error);
    if (!memory) {
        error = refusal(error);
        return nullptr;
    }
    std::array<std::uint8_t, 16> probe{};
    if (!memory->read(kFSegment, probe)) {
        error = refusal("cannot read the BIOS area from " + options.devMem);
        return nullptr;
    }
    auto ports = openIoPorts(error);
    if (!ports) {
        error = refusal(error);
        return nullptr;
    }
    return std::make_unique<HwMachine>(std::move(ports), std::move(memory), options);
}

} // namespace hw
