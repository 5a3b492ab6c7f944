/*
 * Turns the kernel's exported SMBIOS entry point and table into a 2.x entry point, a table image,
 * and the addresses at which to show them. The file form reads smbios_entry_point and DMI and
 * passes their bytes to the span form. The span form parses the entry point, cuts the table to its
 * used length, and places the table. It then synthesizes an entry for that address and picks a
 * blank F-segment slot clear of the table.
 */
#include "hw/kernel_smbios.h"

#include <fstream>
#include <iterator>

namespace hw {
namespace {

constexpr std::size_t kParagraph = 16;
constexpr std::size_t kSlotLength = 32;
constexpr std::uint64_t kFourGigabytes = 0x100000000ULL;
constexpr std::uint64_t kPage = 4096;

// Blank means every byte equals the first and that byte is 00h or FFh; an empty span counts as
// blank.
bool blank(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        if (b != bytes[0] || (b != 0x00 && b != 0xFF))
            return false;
    return true;
}

std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only bad() marks a read error; reaching end of file sets eof and fail, which is expected
    // here.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// The table stays at its own address when the 2.x fields can name it; a
// table above 4 GB is shown just below 4 GB (the flash area, which the
// programs do not otherwise read).
std::uint64_t presentedAddress(std::uint64_t address, std::size_t length) {
    if (address != 0 && address + length <= kFourGigabytes)
        return address;
    // The length is rounded up to whole 4096-byte pages, ending the range at 4 GB. A 5000-byte
    // table above 4 GB gives 100000000h − 2000h = FFFFE000h. Address 0 takes this path too.
    return kFourGigabytes - (length + kPage - 1) / kPage * kPage;
}

} // namespace

std::uint32_t chooseEntrySlot(std::span<const std::uint8_t> fSegment, std::uint64_t avoidFrom,
                              std::uint64_t avoidTo) {
    // Candidates sit on 16-byte boundaries while a full 32-byte slot still fits; a 64 KB segment
    // gives F0000h through FFFE0h.
    for (std::size_t at = 0; at + kSlotLength <= fSegment.size(); at += kParagraph) {
        std::uint64_t address = 0xF0000 + at;
        // This is a half-open overlap test between the slot [address, address+32) and [avoidFrom,
        // avoidTo).
        bool overlaps = address < avoidTo && avoidFrom < address + kSlotLength;
        if (!overlaps && blank(fSegment.subspan(at, kSlotLength)))
            return static_cast<std::uint32_t>(address);
    }
    // F0000h is returned even when that slot is not blank.
    return 0xF0000;
}

std::optional<SmbiosPresentation> presentKernelTables(std::span<const std::uint8_t> fSegment,
                                                      std::span<const std::uint8_t> entryPoint,
                                                      std::span<const std::uint8_t> dmi,
                                                      std::string& error) {
    auto info = parseEntryPoint(entryPoint);
    if (!info) {
        error = "the kernel's SMBIOS entry point is not valid";
        return std::nullopt;
    }
    std::size_t length = usedLength(dmi);
    if (length == 0) {
        error = "the kernel's SMBIOS table holds no structure";
        return std::nullopt;
    }
    SmbiosPresentation p;
    // Only the used part of the DMI image becomes the presented table.
    p.table.assign(dmi.begin(), dmi.begin() + static_cast<std::ptrdiff_t>(length));
    p.tableAddress = presentedAddress(info->tableAddress, length);
    p.entryPoint = synthesizeEntryPoint(p.table, p.tableAddress, info->major, info->minor);
    // An empty result from synthesizeEntryPoint is the only sign that the 2.x fields cannot
    // describe this table.
    if (p.entryPoint.empty()) {
        error = "the kernel's SMBIOS table is too large for an SMBIOS 2 entry point";
        return std::nullopt;
    }
    // The table's range is avoided, so the entry cannot land on it when the table is placed inside
    // the F segment.
    p.entryAddress = chooseEntrySlot(fSegment, p.tableAddress, p.tableAddress + length);
    return p;
}

std::optional<SmbiosPresentation> presentKernelTables(std::span<const std::uint8_t> fSegment,
                                                      const std::string& directory,
                                                      std::string& error) {
    auto entryPoint = readFile(directory + "/smbios_entry_point");
    auto dmi = readFile(directory + "/DMI");
    // A missing or unreadable file stops here, so the span form never sees partial input.
    if (!entryPoint || !dmi) {
        error = "no SMBIOS tables in " + directory;
        return std::nullopt;
    }
    return presentKernelTables(fSegment, *entryPoint, *dmi, error);
}

} // namespace hw
