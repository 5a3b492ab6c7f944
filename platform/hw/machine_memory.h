#pragma once

#include "platform/physical_memory.h"

#include <memory>
#include <string>
#include <vector>

// Physical memory as the programs see it on this machine, with how the
// SMBIOS table reached that view.
namespace hw {

// How the SMBIOS table reached the programs' view of memory.
enum class SmbiosOrigin {
    None,        // no "_SM_" in the F segment and no usable kernel tables
    Firmware,    // the firmware's own "_SM_" entry point
    Synthesized, // a 2.x entry point built from the kernel's tables
};

class MachineMemory : public platform::PhysicalMemory {
  public:
    virtual SmbiosOrigin smbiosOrigin() = 0;
    // Why the kernel's tables could not be presented (empty otherwise).
    virtual const std::string& smbiosNote() = 0;
};

// A view whose SMBIOS presentation is settled.
class PresentedMemory final : public MachineMemory {
  public:
    PresentedMemory(std::unique_ptr<platform::PhysicalMemory> view, SmbiosOrigin origin,
                    std::string note)
        : view_(std::move(view)), origin_(origin), note_(std::move(note)) {}

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        return view_->read(address, out);
    }
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override {
        return view_->map(address, length);
    }
    SmbiosOrigin smbiosOrigin() override { return origin_; }
    const std::string& smbiosNote() override { return note_; }

  private:
    std::unique_ptr<platform::PhysicalMemory> view_;
    SmbiosOrigin origin_;
    std::string note_;
};

// The machine's own memory `raw`: the firmware's "_SM_" entry point when the
// F segment holds one, else the kernel's tables in `dmiTables` laid over it.
std::unique_ptr<PresentedMemory> presentFirmware(std::unique_ptr<platform::PhysicalMemory> raw,
                                                 const std::string& dmiTables);

// The BIOS area (E0000h-FFFFFh) built from the kernel's tables in
// `dmiTables` alone, with no physical memory behind it: blank but for a
// synthesized "_SM_" entry point, a "$PnP" header for the backend's PnP
// BIOS services, and the table at its address. Null, with `note` set, when
// the tables are missing or cannot be presented.
std::unique_ptr<PresentedMemory> presentKernelOnly(const std::string& dmiTables, std::string& note);

// The "$PnP" installation header the kernel-only view carries: version
// 1.0, its checksum valid, the entry point at F000h:`offset`.
std::vector<std::uint8_t> synthesizedPnpHeader(std::uint16_t offset);

} // namespace hw
