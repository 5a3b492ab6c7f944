#pragma once

#include "hw/smbios_image.h"
#include "platform/physical_memory.h"

#include <cstdint>
#include <memory>
#include <vector>

// Physical memory as the programs see it on this machine: the machine's own
// bytes with overlays laid over them. Overlays present firmware structures
// that the machine holds elsewhere (the SMBIOS 3 table of a UEFI machine,
// given by the kernel, behind a 2.x entry point in the F segment).
namespace hw {

class FirmwareView final : public platform::PhysicalMemory {
  public:
    explicit FirmwareView(std::unique_ptr<platform::PhysicalMemory> source);

    // Lays `bytes` over physical memory from `address` on.
    void addOverlay(std::uint64_t address, Bytes bytes);
    platform::PhysicalMemory& source() { return *source_; }

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override;
    // A range that lies wholly inside one overlay is served from it; any
    // other goes to the machine's memory.
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override;

  private:
    struct Overlay {
        std::uint64_t address;
        Bytes bytes;
    };
    std::unique_ptr<platform::PhysicalMemory> source_;
    std::vector<Overlay> overlays_;
};

} // namespace hw
