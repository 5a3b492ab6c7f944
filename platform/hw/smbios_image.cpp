/*
 * Parses and builds SMBIOS entry points and walks SMBIOS structure tables held as byte images.
 * parseEntryPoint picks a 2.x or 3.x parser by anchor, and each parser checks the lengths and
 * checksums before it reads little-endian fields through word and dword. walkStructures asks
 * structureAt for one structure at a time at a running offset; usedLength, synthesizeEntryPoint
 * and structureStrings all work from the spans it returns. synthesizeEntryPoint fills a 31-byte
 * 2.x entry point and writes both checksum bytes last.
 */
#include "hw/smbios_image.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace hw {
namespace {

constexpr std::uint8_t kDmiAnchorOffset = 0x10;
constexpr std::size_t kIntermediateLength = 0x0F;
constexpr std::size_t kHeaderLength = 4;

std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    // Little-endian: the bytes 34h, 12h give 1234h.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t dword(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(word(b, at)) |
           (static_cast<std::uint32_t>(word(b, at + 2)) << 16);
}

void putWord(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putDword(Bytes& b, std::size_t at, std::uint32_t v) {
    putWord(b, at, static_cast<std::uint16_t>(v));
    putWord(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

bool startsWith(std::span<const std::uint8_t> b, std::string_view anchor) {
    return b.size() >= anchor.size() && std::memcmp(b.data(), anchor.data(), anchor.size()) == 0;
}

std::optional<EntryPointInfo> parseVersion2(std::span<const std::uint8_t> b) {
    // b[5] is the entry point's own length. It must cover the fixed fields and lie inside the
    // image, so the checksum below never reads past the span.
    if (b.size() < kEntryPoint2Length || b[5] < kEntryPoint2Length || b[5] > b.size())
        return std::nullopt;
    // There are two checksums: one over the whole entry point by its stated length, and one over
    // the 15-byte intermediate block at 10h, which starts with "_DMI_".
    if (byteSum(b.first(b[5])) != 0 || !startsWith(b.subspan(kDmiAnchorOffset), "_DMI_") ||
        byteSum(b.subspan(kDmiAnchorOffset, kIntermediateLength)) != 0)
        return std::nullopt;
    EntryPointInfo info;
    info.major = b[6];
    info.minor = b[7];
    info.maxStructureSize = word(b, 0x08);
    info.tableLength = word(b, 0x16);
    info.tableAddress = dword(b, 0x18);
    info.structureCount = word(b, 0x1C);
    info.bcdRevision = b[0x1E];
    return info;
}

std::optional<EntryPointInfo> parseVersion3(std::span<const std::uint8_t> b) {
    // In 3.x the length byte sits at 6 rather than 5, because the anchor "_SM3_" is one byte
    // longer.
    if (b.size() < kEntryPoint3Length || b[6] < kEntryPoint3Length || b[6] > b.size() ||
        byteSum(b.first(b[6])) != 0)
        return std::nullopt;
    EntryPointInfo info;
    info.version3 = true;
    info.major = b[7];
    info.minor = b[8];
    info.tableLength = dword(b, 0x0C);
    // The 3.x table address is 64 bits wide, built from two dwords.
    info.tableAddress = dword(b, 0x10) | (static_cast<std::uint64_t>(dword(b, 0x14)) << 32);
    return info;
}

std::optional<StructureSpan> structureAt(std::span<const std::uint8_t> t, std::size_t at) {
    // Each header is type, length and handle, four bytes in all. A length below 4, or a formatted
    // area that runs past the image, rejects the structure.
    if (at + kHeaderLength > t.size() || t[at + 1] < kHeaderLength || at + t[at + 1] > t.size())
        return std::nullopt;
    std::size_t p = at + t[at + 1];
    // Scans from the end of the formatted area for two adjacent zero bytes. A structure with no
    // strings still ends in two zeros, which are found at once.
    while (p + 1 < t.size() && (t[p] != 0 || t[p + 1] != 0))
        ++p;
    if (p + 1 >= t.size())
        return std::nullopt;
    // Example: a formatted area of 5 bytes at offset 0, then 'A', 0, 0. The scan stops at p = 6,
    // so the size is 6 + 2 - 0 = 8.
    return StructureSpan{at, p + 2 - at, t[at], word(t, at + 2)};
}

std::uint8_t bcd(std::uint8_t major, std::uint8_t minor) {
    // BCD needs single digits: 2.4 gives 24h, and any part above 9 gives 0.
    if (major > 9 || minor > 9)
        return 0;
    return static_cast<std::uint8_t>(major << 4 | minor);
}

} // namespace

std::uint8_t byteSum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

std::optional<EntryPointInfo> parseEntryPoint(std::span<const std::uint8_t> bytes) {
    if (startsWith(bytes, "_SM3_"))
        return parseVersion3(bytes);
    if (startsWith(bytes, "_SM_"))
        return parseVersion2(bytes);
    return std::nullopt;
}

std::vector<StructureSpan> walkStructures(std::span<const std::uint8_t> table) {
    std::vector<StructureSpan> result;
    std::size_t at = 0;
    while (auto s = structureAt(table, at)) {
        result.push_back(*s);
        // Type 127 ends the walk even when bytes follow it, and the end structure itself is kept
        // in the result.
        if (s->type == kEndOfTableType)
            break;
        at += s->size;
    }
    return result;
}

std::size_t usedLength(std::span<const std::uint8_t> table) {
    auto all = walkStructures(table);
    return all.empty() ? 0 : all.back().offset + all.back().size;
}

Bytes synthesizeEntryPoint(std::span<const std::uint8_t> table, std::uint64_t tableAddress,
                           std::uint8_t major, std::uint8_t minor) {
    auto all = walkStructures(table);
    std::size_t length = usedLength(table);
    // The length and the count must fit the 16-bit fields, and the table's end must not pass 4 GB,
    // so that the 32-bit address field holds it.
    if (all.empty() || length > 0xFFFF || all.size() > 0xFFFF ||
        tableAddress + length > 0x100000000ULL)
        return {};
    std::size_t largest = 0;
    for (const auto& s : all)
        largest = std::max(largest, s.size);
    Bytes ep(kEntryPoint2Length, 0);
    std::memcpy(ep.data(), "_SM_", 4);
    ep[5] = kEntryPoint2Length;
    ep[6] = major;
    ep[7] = minor;
    putWord(ep, 0x08, static_cast<std::uint16_t>(std::min<std::size_t>(largest, 0xFFFF)));
    std::memcpy(ep.data() + kDmiAnchorOffset, "_DMI_", 5);
    putWord(ep, 0x16, static_cast<std::uint16_t>(length));
    putDword(ep, 0x18, static_cast<std::uint32_t>(tableAddress));
    putWord(ep, 0x1C, static_cast<std::uint16_t>(all.size()));
    ep[0x1E] = bcd(major, minor);
    // The intermediate checksum at 15h goes in first, because those 15 bytes lie inside the whole
    // entry point. Each checksum byte is still zero when its sum is taken, so negating that sum
    // makes its block sum to 0.
    ep[0x15] = static_cast<std::uint8_t>(
        -byteSum(std::span(ep).subspan(kDmiAnchorOffset, kIntermediateLength)));
    ep[4] = static_cast<std::uint8_t>(-byteSum(ep));
    return ep;
}

std::vector<std::span<const std::uint8_t>> structureStrings(std::span<const std::uint8_t> table,
                                                            const StructureSpan& s) {
    std::vector<std::span<const std::uint8_t>> strings;
    std::size_t p = s.offset + table[s.offset + 1];
    // A structure with no strings has a zero as its first string byte, so the loop gives an empty
    // list.
    std::size_t end = s.offset + s.size - 1; // the set's closing zero
    while (p < end && table[p] != 0) {
        std::size_t q = p;
        while (q < end && table[q] != 0)
            ++q;
        strings.push_back(table.subspan(p, q - p));
        // Steps over the string's terminating zero.
        p = q + 1;
    }
    return strings;
}

} // namespace hw
