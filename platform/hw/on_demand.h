#pragma once

#include "hw/machine_memory.h"
#include "platform/ports.h"

#include <functional>
#include <memory>
#include <string>

// Ports and memory opened at their first use, so that a run takes only the
// privileges its transport and command need. When the opening fails the
// `refused` handler gets the one error line; it does not return (the
// programs print the line and end with their platform-failure code).
namespace hw {

using RefusalHandler = std::function<void(const std::string& line)>;

class OnDemandPorts final : public platform::Ports {
  public:
    using Opener = std::function<std::unique_ptr<platform::Ports>(std::string& error)>;
    OnDemandPorts(Opener open, RefusalHandler refused)
        : open_(std::move(open)), refused_(std::move(refused)) {}

    std::uint8_t in8(std::uint16_t port) override { return inner().in8(port); }
    void out8(std::uint16_t port, std::uint8_t value) override { inner().out8(port, value); }
    std::uint32_t in32(std::uint16_t port) override { return inner().in32(port); }
    void out32(std::uint16_t port, std::uint32_t value) override { inner().out32(port, value); }

  private:
    platform::Ports& inner();

    Opener open_;
    RefusalHandler refused_;
    std::unique_ptr<platform::Ports> inner_;
};

class OnDemandMemory final : public MachineMemory {
  public:
    using Opener = std::function<std::unique_ptr<MachineMemory>(std::string& error)>;
    OnDemandMemory(Opener open, RefusalHandler refused)
        : open_(std::move(open)), refused_(std::move(refused)) {}

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        return inner().read(address, out);
    }
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override {
        return inner().map(address, length);
    }
    SmbiosOrigin smbiosOrigin() override { return inner().smbiosOrigin(); }
    const std::string& smbiosNote() override { return inner().smbiosNote(); }

  private:
    MachineMemory& inner();

    Opener open_;
    RefusalHandler refused_;
    std::unique_ptr<MachineMemory> inner_;
};

} // namespace hw
