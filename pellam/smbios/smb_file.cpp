/*
 * Finds the SMBIOS structure table and the PnP BIOS entry by scanning physical memory on 16-byte
 * boundaries, and runs one SMBIOS display. locateSmbiosTable reads the BIOS area from F0000h,
 * takes the first "_SM_" anchor with a whole entry point after it, decodes it and hands it to
 * mapTable, which either copies the table or keeps a mapping inside the returned table object.
 * findPnpEntry scans from the BIOS area start for a "$PnP" structure whose bytes sum to zero
 * modulo 256, and caches the outcome so later pnpBiosCall calls skip the scan. runSmbiosDisplay
 * creates the SMBFile for one display and traces its allocation and release.
 */
#include "smbios/smb_file.h"

#include "core/allocation_trace.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace pellam {

namespace {

// The entry point is looked for on paragraph boundaries of the F segment.
constexpr std::uint32_t kAnchorScanStart = 0xF0000;
constexpr std::uint32_t kAnchorScanLast = 0xFFFFE;
constexpr std::string_view kSmAnchor = "_SM_";
constexpr std::size_t kParagraph = 16;

// Entry point fields, LS byte first.
constexpr std::size_t kTableLengthOffset = 0x16;
constexpr std::size_t kTableAddressOffset = 0x18;
constexpr std::size_t kStructureCountOffset = 0x1C;

// "$PnP" installation structure: scanned from E0000h to FFFE0h.
constexpr std::uint32_t kPnpScanLast = 0xFFFE0;
constexpr std::string_view kPnpSignature = "$PnP";
constexpr std::size_t kPnpLengthOffset = 0x05;
constexpr std::size_t kPnpEntryOffsetOffset = 0x0D;
constexpr std::size_t kPnpEntrySegmentOffset = 0x0F;
constexpr std::size_t kPnpDataSegmentOffset = 0x1B;
constexpr std::size_t kPnpFieldsEnd = kPnpDataSegmentOffset + 2;

// Little-endian: bytes 34h, 12h at `at` give 1234h; the caller must keep at + 1 inside `bytes`.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Two words, low word first: bytes 78h 56h 34h 12h give 12345678h.
std::uint32_t dword(std::span<const std::uint8_t> bytes, std::size_t at) {
    return word(bytes, at) | static_cast<std::uint32_t>(word(bytes, at + 2)) << 16;
}

// A span shorter than the text never matches, so a signature cut off by the end of the area is not
// taken.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// Reads physical memory from `first` to the end of the BIOS area.
std::vector<std::uint8_t> readBiosArea(platform::PhysicalMemory& memory, std::uint32_t first) {
    // The end is inclusive, hence the + 1; a failed read leaves an empty vector, and both scans
    // then run no iteration and find nothing.
    std::vector<std::uint8_t> area(platform::kBiosAreaEnd + 1 - first);
    if (!memory.read(first, area))
        area.clear();
    return area;
}

// The caller must supply at least kSize bytes; the fields read end at 1Eh, inside the 31 copied.
SmbiosEntryPoint parseEntryPoint(std::span<const std::uint8_t> bytes, std::uint32_t address) {
    SmbiosEntryPoint entry;
    std::copy_n(bytes.begin(), SmbiosEntryPoint::kSize, entry.bytes.begin());
    entry.anchorAddress = address;
    entry.tableLength = word(bytes, kTableLengthOffset);
    entry.tableAddress = dword(bytes, kTableAddressOffset);
    entry.structureCount = word(bytes, kStructureCountOffset);
    return entry;
}

} // namespace

std::optional<SmbiosTable> SMBFile::locateSmbiosTable() {
    const std::vector<std::uint8_t> segment = readBiosArea(memory_, kAnchorScanStart);
    // Stops at the last anchor address or at the end of what was read, whichever comes first; the
    // first anchor found wins.
    for (std::uint32_t address = kAnchorScanStart;
         address <= kAnchorScanLast && address - kAnchorScanStart < segment.size();
         address += kParagraph) {
        const auto here = std::span(segment).subspan(address - kAnchorScanStart);
        // An anchor too close to the end of memory has no whole entry point.
        if (startsWith(here, kSmAnchor) && here.size() >= SmbiosEntryPoint::kSize)
            return mapTable(parseEntryPoint(here, address));
    }
    return std::nullopt;
}

// A table inside the first megabyte is read where it lies; one above it is
// mapped, and the table object keeps the mapping and its own entry point copy.
std::optional<SmbiosTable> SMBFile::mapTable(const SmbiosEntryPoint& entry) {
    // Summed in 64 bits so a high address plus the length cannot wrap, as FFFFFF00h + 200h would
    // in 32; a table ending exactly at one megabyte is still copied.
    const std::uint64_t end = std::uint64_t{entry.tableAddress} + entry.tableLength;
    if (end <= platform::kOneMegabyte) {
        std::vector<std::uint8_t> copy(entry.tableLength);
        if (!memory_.read(entry.tableAddress, copy))
            return std::nullopt;
        return SmbiosTable(entry, std::move(copy));
    }
    auto mapped = memory_.map(entry.tableAddress, entry.tableLength);
    if (!mapped)
        return std::nullopt;
    return SmbiosTable(entry, std::move(mapped));
}

std::optional<SmbiosStructure> SMBFile::findStructure(const SmbiosTable& table, std::uint8_t type,
                                                      const SmbiosStructure* previous) {
    const auto bytes = table.bytes();
    // Walks from just after `previous`, or from offset 0, until a structure of `type` is found or
    // nextStructure yields none.
    auto at = previous ? nextStructure(bytes, *previous) : structureAt(bytes, 0);
    while (at && at->type() != type)
        at = nextStructure(bytes, *at);
    return at;
}

std::optional<platform::PnpEntry> SMBFile::findPnpEntry() {
    // Returns the cached result, whether or not the earlier search found anything.
    if (pnpSearched_)
        return pnpEntry_;
    // Set before scanning, so a failed read of the area also counts as searched.
    pnpSearched_ = true;
    const std::vector<std::uint8_t> area = readBiosArea(memory_, platform::kBiosAreaStart);
    for (std::uint32_t address = platform::kBiosAreaStart;
         address <= kPnpScanLast && address - platform::kBiosAreaStart < area.size();
         address += kParagraph) {
        const auto here = std::span(area).subspan(address - platform::kBiosAreaStart);
        // The fixed fields up to the data segment must be present before any of them is read.
        if (!startsWith(here, kPnpSignature) || here.size() < kPnpFieldsEnd)
            continue;
        const std::size_t length = here[kPnpLengthOffset];
        // The length byte comes from memory; a structure claiming more bytes than remain in the
        // area is skipped.
        if (length > here.size())
            continue;
        // Unsigned sum of the structure's own length in bytes; only its low byte must be zero.
        const auto sum = std::accumulate(here.begin(), here.begin() + length, 0U);
        if ((sum & 0xFF) != 0)
            continue;
        pnpEntry_ = platform::PnpEntry{word(here, kPnpEntrySegmentOffset),
                                       word(here, kPnpEntryOffsetOffset),
                                       word(here, kPnpDataSegmentOffset)};
        // Only the first structure that passes is kept.
        break;
    }
    return pnpEntry_;
}

std::uint16_t SMBFile::pnpBiosCall(PnpFunction function, PnpArguments& args) {
    const auto entry = findPnpEntry();
    // With no "$PnP" structure the call returns FFh without reaching the BIOS.
    if (!entry)
        return kPnpNoInterface;
    switch (function) {
    case PnpFunction::GetSmbiosInformation:
        return bios_.pnpGetSmbiosInfo(*entry, args.info);
    case PnpFunction::GetSmbiosStructure:
        return bios_.pnpGetSmbiosStructure(*entry, args.handle, args.structure, args.selector);
    }
    return platform::kPnpUnknownFunction;
}

ErrorCode runSmbiosDisplay(LibFunct& lib, platform::PhysicalMemory& memory, platform::Bios& bios,
                           SmbiosSource source) {
    RunContext& run = lib.run();
    auto smbios = std::make_unique<SMBFile>(lib, memory, bios);
    traceAllocation(run, sizeof(SMBFile), smbios.get());
    const ErrorCode result = source == SmbiosSource::Table ? smbios->displaySmbiosFromTable()
                                                           : smbios->displaySmbiosFromBios();
    // The release is traced while the object still exists; the unique_ptr frees it on return.
    traceRelease(run, sizeof(SMBFile), smbios.get());
    return result;
}

} // namespace pellam
