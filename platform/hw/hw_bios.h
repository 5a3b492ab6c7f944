#pragma once

#include "hw/firmware_scan.h"
#include "platform/bios.h"
#include "platform/physical_memory.h"
#include "platform/ports.h"

#include <optional>
#include <string>

// BIOS services of the machine, served by Linux means: the PCI BIOS word
// read over mechanism 1, the PnP BIOS SMBIOS functions from the structure
// table in (the backend's view of) memory, the equipment word from the
// kernel's block devices.
namespace hw {

class HwBios final : public platform::Bios {
  public:
    // `blockDirectory` is where the kernel lists block devices (/sys/block):
    // every fdN there is a diskette drive.
    HwBios(platform::Ports& ports, platform::PhysicalMemory& memory, std::string blockDirectory);

    platform::PciBiosWord pciReadConfigWord(std::uint8_t bus, std::uint8_t device,
                                            std::uint8_t function, std::uint8_t reg) override;
    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry& entry,
                                   platform::PnpSmbiosInfo& info) override;
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry& entry, std::uint16_t& handle,
                                        std::vector<std::uint8_t>& structure,
                                        std::uint16_t selector) override;
    std::uint16_t equipmentWord() override;

  private:
    // 0 when `entry` is the "$PnP" entry of this machine and its SMBIOS
    // table was found, else the code the caller gets.
    std::uint16_t prepare(const platform::PnpEntry& entry);

    platform::Ports& ports_;
    platform::PhysicalMemory& memory_;
    std::string blockDirectory_;
    std::optional<bool> mechanismOne_;
    bool scanned_ = false;
    std::optional<PnpHeader> pnp_;
    std::optional<LocatedEntryPoint> smbios_;
    Bytes table_;
};

// Diskette drives among the entries of `blockDirectory` (names fd0, fd1, ...).
unsigned countDiskettes(const std::string& blockDirectory);

// The INT 11h word for `diskettes` drives: bit 0 set when there is one,
// bits 7-6 the count minus 1 (at most 4).
std::uint16_t equipmentWordFor(unsigned diskettes);

} // namespace hw
