#pragma once

#include "platform/bios.h"
#include "sim/devices/pci_config.h"
#include "sim/devices/sim_memory.h"
#include "sim/machine/machine_state.h"

#include <cstdint>

namespace sim {

// The BIOS services the programs call: PCI BIOS Read Configuration Word, the
// PnP BIOS SMBIOS functions 50h/51h (served from the table the firmware
// built, only through the entry the "$PnP" structure announces) and the
// INT 11h equipment word.
class SimBios final : public platform::Bios {
  public:
    static constexpr std::uint8_t kPciSuccessful = 0x00;
    static constexpr std::uint8_t kPciBadRegisterNumber = 0x87;
    // SMBIOS 2.x DMI_BAD_PARAMETER: a structure selector that does not point
    // at the structure storage.
    static constexpr std::uint16_t kPnpBadParameter = 0x84;

    SimBios(const MachineState& state, const PciConfig& pci, const SimMemory& memory)
        : state_(state), pci_(pci), memory_(memory) {}

    platform::PciBiosWord pciReadConfigWord(std::uint8_t bus, std::uint8_t device,
                                            std::uint8_t function, std::uint8_t reg) override;
    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry& entry,
                                   platform::PnpSmbiosInfo& info) override;
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry& entry, std::uint16_t& handle,
                                        std::vector<std::uint8_t>& structure,
                                        std::uint16_t selector) override;
    std::uint16_t equipmentWord() override;

    // The selector function 51h expects: the storage base in paragraphs.
    std::uint16_t storageSelector() const;

  private:
    // kPnpSuccess when the call came through the announced entry and the
    // functions are working, else the code to return.
    std::uint16_t checkEntry(const platform::PnpEntry& entry) const;

    const MachineState& state_;
    const PciConfig& pci_;
    const SimMemory& memory_;
};

} // namespace sim
