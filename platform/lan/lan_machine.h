#pragma once

#include "platform/bios.h"
#include "platform/physical_memory.h"
#include "platform/ports.h"

// The local side of a board reached over the network: it has no ports,
// memory or BIOS here. Ports read FFh (no KCS interface, no SMBus host
// controller, no PCI device), memory cannot be read (no SMBIOS), the PCI
// and PnP BIOS functions are not supported.
namespace lan {

class NoPorts final : public platform::Ports {
  public:
    std::uint8_t in8(std::uint16_t) override { return 0xFF; }
    void out8(std::uint16_t, std::uint8_t) override {}
    std::uint32_t in32(std::uint16_t) override { return 0xFFFFFFFF; }
    void out32(std::uint16_t, std::uint32_t) override {}
};

class NoMemory final : public platform::PhysicalMemory {
  public:
    bool read(std::uint32_t, std::span<std::uint8_t>) override { return false; }
    std::unique_ptr<platform::MappedRange> map(std::uint64_t, std::size_t) override {
        return nullptr;
    }
};

class NoBios final : public platform::Bios {
  public:
    platform::PciBiosWord pciReadConfigWord(std::uint8_t, std::uint8_t, std::uint8_t,
                                            std::uint8_t) override {
        return {0x81, 0xFFFF};
    }
    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry&, platform::PnpSmbiosInfo&) override {
        return platform::kPnpUnknownFunction;
    }
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry&, std::uint16_t&,
                                        std::vector<std::uint8_t>&, std::uint16_t) override {
        return platform::kPnpUnknownFunction;
    }
    std::uint16_t equipmentWord() override { return 0; }
};

} // namespace lan
