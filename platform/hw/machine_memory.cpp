/*
 * Builds the programs' view of memory in one of two ways. presentFirmware wraps physical memory in
 * a FirmwareView and keeps the firmware's "_SM_" entry if the F segment has one. Otherwise it
 * overlays the kernel's table and a synthesized entry, recording which case held and why.
 * presentKernelOnly needs no physical memory. It composes a whole F-segment image holding the
 * synthesized entry and a "$PnP" header, and lays that image and the table over a base that reads
 * as zeros.
 */
#include "hw/machine_memory.h"

#include "hw/firmware_scan.h"
#include "hw/firmware_view.h"
#include "hw/kernel_smbios.h"

#include <algorithm>

namespace hw {
namespace {

constexpr std::size_t kFSegmentLength = platform::kBiosAreaEnd - kFSegment + 1;
constexpr std::size_t kPnpHeaderLength = 0x21;
constexpr std::size_t kPnpEntryOffset = 0x0D;
constexpr std::size_t kPnpEntrySegment = 0x0F;
constexpr std::size_t kPnpDataSegment = 0x1B;
constexpr std::size_t kPnpChecksum = 0x08;
constexpr std::uint16_t kBiosSegment = 0xF000;

// Memory with nothing in it but a blank BIOS area: the base of a view
// built from the kernel's tables.
class BlankBiosArea final : public platform::PhysicalMemory {
  public:
    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        // Reads succeed only inside the BIOS area below 1 MB; the end is summed in 64 bits so a
        // large size cannot wrap past the limit.
        if (address < platform::kBiosAreaStart ||
            std::uint64_t{address} + out.size() > platform::kOneMegabyte)
            return false;
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return true;
    }
    // This base never offers a mapping.
    std::unique_ptr<platform::MappedRange> map(std::uint64_t, std::size_t) override {
        return nullptr;
    }
};

// Stores a 16-bit value little-endian: F000h puts 00h at `at` and F0h after it.
void put(Bytes& to, std::size_t at, std::uint16_t value) {
    to[at] = static_cast<std::uint8_t>(value);
    to[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void lay(Bytes& segment, std::uint32_t address, std::span<const std::uint8_t> bytes) {
    // `address` is absolute; subtracting kFSegment gives the offset into the segment image, and
    // the bytes must fit inside it.
    std::copy(bytes.begin(), bytes.end(), segment.begin() + (address - kFSegment));
}

} // namespace

Bytes synthesizedPnpHeader(std::uint16_t offset) {
    Bytes h(kPnpHeaderLength, 0);
    const char signature[] = "$PnP";
    std::copy(signature, signature + 4, h.begin());
    h[4] = 0x10; // version 1.0
    h[5] = static_cast<std::uint8_t>(kPnpHeaderLength);
    put(h, kPnpEntryOffset, offset);
    put(h, kPnpEntrySegment, kBiosSegment);
    put(h, kPnpDataSegment, kBiosSegment);
    // The checksum byte is still 0 when byteSum runs, so the result makes all 33 bytes sum to 0
    // mod 256; a sum of 3Ah gives C6h.
    h[kPnpChecksum] = static_cast<std::uint8_t>(0x100 - byteSum(h));
    return h;
}

std::unique_ptr<PresentedMemory> presentFirmware(std::unique_ptr<platform::PhysicalMemory> raw,
                                                 const std::string& dmiTables) {
    auto view = std::make_unique<FirmwareView>(std::move(raw));
    Bytes fSegment(kFSegmentLength);
    // If the F segment cannot be read, the raw view is still returned, with origin None and the
    // reason as its note.
    if (!view->read(kFSegment, fSegment))
        return std::make_unique<PresentedMemory>(std::move(view), SmbiosOrigin::None,
                                                 "the F segment cannot be read");
    // When the firmware's own entry point is present, the kernel's tables are not read at all.
    if (hasSmbiosAnchor(fSegment))
        return std::make_unique<PresentedMemory>(std::move(view), SmbiosOrigin::Firmware, "");
    std::string note;
    auto presentation = presentKernelTables(fSegment, dmiTables, note);
    if (!presentation)
        return std::make_unique<PresentedMemory>(std::move(view), SmbiosOrigin::None, note);
    // Both images are laid over the view at the addresses the presentation chose.
    view->addOverlay(presentation->tableAddress, std::move(presentation->table));
    view->addOverlay(presentation->entryAddress, std::move(presentation->entryPoint));
    return std::make_unique<PresentedMemory>(std::move(view), SmbiosOrigin::Synthesized, "");
}

std::unique_ptr<PresentedMemory> presentKernelOnly(const std::string& dmiTables,
                                                   std::string& note) {
    // The segment image starts as zeros, so every slot is blank to chooseEntrySlot except where
    // the table would overlap.
    Bytes fSegment(kFSegmentLength, 0);
    auto presentation = presentKernelTables(fSegment, dmiTables, note);
    if (!presentation)
        return nullptr;
    const std::uint64_t tableFrom = presentation->tableAddress;
    const std::uint64_t tableTo = tableFrom + presentation->table.size();
    lay(fSegment, presentation->entryAddress, presentation->entryPoint);
    // The "$PnP" header (a byte longer than a slot) takes the next free slot.
    const std::uint32_t pnpAddress = chooseEntrySlot(fSegment, tableFrom - 1, tableTo);
    // When no slot is free the search falls back to F0000h; the header is skipped only if that is
    // the entry's own slot.
    if (pnpAddress != presentation->entryAddress)
        lay(fSegment, pnpAddress,
            synthesizedPnpHeader(static_cast<std::uint16_t>(pnpAddress - kFSegment)));
    // Reads go to the composed segment image, then the table, over a base that reads as zeros.
    auto view = std::make_unique<FirmwareView>(std::make_unique<BlankBiosArea>());
    view->addOverlay(kFSegment, std::move(fSegment));
    view->addOverlay(presentation->tableAddress, std::move(presentation->table));
    return std::make_unique<PresentedMemory>(std::move(view), SmbiosOrigin::Synthesized, "");
}

} // namespace hw
