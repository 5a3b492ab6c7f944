/*
 * Serves BIOS calls by Linux means: the PCI configuration word over mechanism-1 ports, the PnP
 * SMBIOS functions from tables found in memory, and the equipment word from the diskette devices
 * counted in a directory. The mechanism-1 check runs on the first PCI call and the memory scan on
 * the first PnP call, and each result is kept for the object's lifetime.
 */
#include "hw/hw_bios.h"

#include "hw/pci_config.h"
#include "hw/pnp_smbios.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace hw {

HwBios::HwBios(platform::Ports& ports, platform::PhysicalMemory& memory, std::string blockDirectory)
    : ports_(ports), memory_(memory), blockDirectory_(std::move(blockDirectory)) {}

platform::PciBiosWord HwBios::pciReadConfigWord(std::uint8_t bus, std::uint8_t device,
                                                std::uint8_t function, std::uint8_t reg) {
    // The probe result is cached; when it is false, every later call returns
    // kPciFunctionNotSupported.
    if (!mechanismOne_)
        mechanismOne_ = pciMechanismOnePresent(ports_);
    if (!*mechanismOne_)
        return {kPciFunctionNotSupported, 0};
    return pciBiosReadConfigWord(ports_, bus, device, function, reg);
}

std::uint16_t HwBios::prepare(const platform::PnpEntry& entry) {
    // The scan runs once even when it finds nothing, so later calls do not retry.
    if (!scanned_) {
        scanned_ = true;
        pnp_ = findPnpHeader(memory_);
        smbios_ = findSmbiosEntryPoint(memory_);
        if (smbios_)
            table_ = readStructureTable(memory_, smbios_->info);
    }
    // The caller's entry must match the found header's segment, offset and data selector;
    // otherwise the function is unknown.
    if (!pnp_ || pnp_->entry.segment != entry.segment || pnp_->entry.offset != entry.offset ||
        pnp_->entry.dataSelector != entry.dataSelector)
        return platform::kPnpUnknownFunction;
    if (!smbios_ || table_.empty())
        return platform::kPnpFunctionNotSupported;
    return platform::kPnpSuccess;
}

std::uint16_t HwBios::pnpGetSmbiosInfo(const platform::PnpEntry& entry,
                                       platform::PnpSmbiosInfo& info) {
    if (std::uint16_t code = prepare(entry); code != platform::kPnpSuccess)
        return code;
    // prepare returned success, so smbios_ is set here.
    return pnpSmbiosInfo(smbios_->info, info);
}

std::uint16_t HwBios::pnpGetSmbiosStructure(const platform::PnpEntry& entry, std::uint16_t& handle,
                                            std::vector<std::uint8_t>& structure,
                                            std::uint16_t selector) {
    if (std::uint16_t code = prepare(entry); code != platform::kPnpSuccess)
        return code;
    return pnpSmbiosStructure(smbios_->info, table_, handle, structure, selector);
}

std::uint16_t HwBios::equipmentWord() {
    return equipmentWordFor(countDiskettes(blockDirectory_));
}

unsigned countDiskettes(const std::string& blockDirectory) {
    std::error_code ec;
    unsigned count = 0;
    // The error_code overloads make a missing or unreadable directory count as 0 instead of
    // throwing, and iteration stops at the first increment error.
    std::filesystem::directory_iterator it(blockDirectory, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The name must be "fd" followed only by digits, at least one: fd0 and fd12 count, "fd"
        // and "fd0p1" do not.
        if (name.size() > 2 && name.starts_with("fd") &&
            std::all_of(name.begin() + 2, name.end(),
                        [](unsigned char c) { return std::isdigit(c) != 0; }))
            ++count;
    }
    return count;
}

std::uint16_t equipmentWordFor(unsigned diskettes) {
    if (diskettes == 0)
        return 0;
    // Example: 2 drives give field 1, so 0x0001 | 0x40 = 0x0041; 6 drives are clamped to 4, giving
    // field 3 and 0x00C1.
    unsigned field = std::min(diskettes, 4u) - 1;
    return static_cast<std::uint16_t>(0x0001 | field << 6);
}

} // namespace hw
