/*
 * Finds the SMBIOS entry point and the PnP installation header in physical memory, stepping
 * through 16-byte paragraphs, and reads the structure table an entry point names. Each search
 * reads its whole area once with readRange and then scans that copy. The physical address of a
 * match is the area's base plus its offset.
 */
#include "hw/firmware_scan.h"

#include <cstring>

namespace hw {
namespace {

constexpr std::size_t kParagraph = 16;
constexpr std::size_t kPnpMinimumLength = 0x21;

// The range is inclusive, so it holds last - first + 1 bytes; none when the read fails.
std::optional<Bytes> readRange(platform::PhysicalMemory& memory, std::uint32_t first,
                               std::uint32_t last) {
    Bytes bytes(last - first + 1);
    if (!memory.read(first, bytes))
        return std::nullopt;
    return bytes;
}

std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    // Little-endian: the byte at `at` is the low half.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

bool hasSmbiosAnchor(std::span<const std::uint8_t> fSegment) {
    // Only the four anchor bytes are compared; the entry point itself is not checked.
    for (std::size_t at = 0; at + 4 <= fSegment.size(); at += kParagraph)
        if (std::memcmp(fSegment.data() + at, "_SM_", 4) == 0)
            return true;
    return false;
}

std::optional<LocatedEntryPoint> findSmbiosEntryPoint(platform::PhysicalMemory& memory) {
    auto area = readRange(memory, kFSegment, platform::kBiosAreaEnd);
    if (!area)
        return std::nullopt;
    std::span<const std::uint8_t> f(*area);
    // The loop stops where fewer than kEntryPoint2Length bytes remain, so the parse and the copy
    // always have a full entry. Anchors that fail to parse are skipped and the search continues.
    for (std::size_t at = 0; at + kEntryPoint2Length <= f.size(); at += kParagraph) {
        if (std::memcmp(f.data() + at, "_SM_", 4) != 0)
            continue;
        auto info = parseEntryPoint(f.subspan(at));
        if (!info)
            continue;
        auto bytes = f.subspan(at, kEntryPoint2Length);
        return LocatedEntryPoint{static_cast<std::uint32_t>(kFSegment + at),
                                 Bytes(bytes.begin(), bytes.end()), *info};
    }
    return std::nullopt;
}

std::optional<PnpHeader> findPnpHeader(std::span<const std::uint8_t> area, std::uint32_t base) {
    // kPnpMinimumLength (0x21) bytes keep every field read below within the area. The length byte
    // at 5 must be at least that and fit in what remains, and that many bytes must sum to zero.
    for (std::size_t at = 0; at + kPnpMinimumLength <= area.size(); at += kParagraph) {
        auto h = area.subspan(at);
        std::uint8_t length = h[5];
        if (std::memcmp(h.data(), "$PnP", 4) != 0 || length < kPnpMinimumLength ||
            length > h.size() || byteSum(h.first(length)) != 0)
            continue;
        PnpHeader header;
        header.address = static_cast<std::uint32_t>(base + at);
        header.version = h[4];
        header.length = length;
        // The entry offset is at 0Dh, the segment at 0Fh and the data selector at 1Bh.
        header.entry.offset = word(h, 0x0D);
        header.entry.segment = word(h, 0x0F);
        header.entry.dataSelector = word(h, 0x1B);
        return header;
    }
    return std::nullopt;
}

std::optional<PnpHeader> findPnpHeader(platform::PhysicalMemory& memory) {
    auto area = readRange(memory, platform::kBiosAreaStart, platform::kBiosAreaEnd);
    if (!area)
        return std::nullopt;
    return findPnpHeader(*area, platform::kBiosAreaStart);
}

Bytes readStructureTable(platform::PhysicalMemory& memory, const EntryPointInfo& info) {
    if (info.tableLength == 0)
        return {};
    // A table that ends at or below 1 MB is read in place; any other is mapped. A failure either
    // way gives an empty table, the same as a zero length.
    if (info.tableAddress + info.tableLength <= platform::kOneMegabyte) {
        Bytes table(info.tableLength);
        if (!memory.read(static_cast<std::uint32_t>(info.tableAddress), table))
            return {};
        return table;
    }
    auto mapped = memory.map(info.tableAddress, info.tableLength);
    if (!mapped)
        return {};
    auto bytes = mapped->bytes();
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace hw
