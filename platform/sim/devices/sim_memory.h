#pragma once

#include "platform/bios.h"
#include "platform/physical_memory.h"
#include "sim/devices/smbios_image.h"
#include "sim/machine/machine_state.h"

#include <cstdint>
#include <optional>

namespace sim {

// Physical memory of the simulated PC as the programs see it: the first
// megabyte (zeros apart from the BIOS data the firmware put into the E and F
// segments) and, when the machine file asks for it, the SMBIOS structure
// table near the top of RAM, reachable only through map().
//
// F segment: the "_SM_" entry point at F0800h with the table right after it
// (or at E0000h when it does not fit below the "$PnP" structure), and the
// "$PnP" installation structure at F6060h.
class SimMemory final : public platform::PhysicalMemory {
  public:
    static constexpr std::uint32_t kEntryPointAddress = 0xF0800;
    static constexpr std::uint32_t kLowTableAddress = 0xF0820;
    static constexpr std::uint32_t kLowTableLimit = 0xF6000;
    static constexpr std::uint32_t kLargeTableAddress = 0xE0000;
    static constexpr std::uint32_t kHighTableAddress = 0x7FFE0000;
    static constexpr std::uint32_t kPnpHeaderAddress = 0xF6060;
    // The PnP BIOS's real-mode entry F000:6100h and data segment F000h.
    static constexpr platform::PnpEntry kPnpEntry{0xF000, 0x6100, 0xF000};

    explicit SimMemory(const MachineState& state);

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override;
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override;

    // What the BIOS functions serve.
    const SmbiosLayout& smbios() const { return layout_; }
    std::uint32_t tableAddress() const { return tableAddress_; }
    // The "$PnP" entry when the installation structure is present.
    std::optional<platform::PnpEntry> pnpEntry() const { return pnpEntry_; }

  private:
    void place(std::uint32_t address, std::span<const std::uint8_t> bytes);

    Bytes low_;
    SmbiosLayout layout_;
    std::uint32_t tableAddress_ = 0;
    bool tableAboveOneMb_ = false;
    std::optional<platform::PnpEntry> pnpEntry_;
};

} // namespace sim
