/*
 * Serialises the machine's SMBIOS structures into the byte layout firmware leaves in memory and
 * builds the two headers that point at it. layoutSmbios appends the structures in order, recording
 * each one's handle, offset and size. The entry point and the BIOS functions both rely on that
 * record. buildEntryPoint and buildPnpHeader fill fixed offsets, least significant byte first, and
 * finish with checksums.
 */
#include "sim/devices/smbios_image.h"

#include <algorithm>
#include <numeric>

namespace sim {

namespace {

void putWord(Bytes& out, std::size_t at, std::uint16_t value) {
    // Least significant byte first: 1234h is stored as 34h, 12h.
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putDword(Bytes& out, std::size_t at, std::uint32_t value) {
    putWord(out, at, static_cast<std::uint16_t>(value));
    putWord(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void appendStructure(Bytes& out, const SmbiosStructure& s) {
    out.push_back(s.type);
    // The length byte counts only the 4-byte header and the formatted area, not the strings.
    out.push_back(static_cast<std::uint8_t>(4 + s.fields.size()));
    out.push_back(static_cast<std::uint8_t>(s.handle));
    out.push_back(static_cast<std::uint8_t>(s.handle >> 8));
    out.insert(out.end(), s.fields.begin(), s.fields.end());
    for (const std::string& text : s.strings) {
        // An empty string cannot be stored (its zero would end the set);
        // a blank keeps the numbering of the strings after it.
        const std::string stored = text.empty() ? std::string(" ") : text;
        out.insert(out.end(), stored.begin(), stored.end());
        out.push_back(0);
    }
    // Without strings, this zero plus the final one make the double zero. With strings, the last
    // string's terminator plus the final zero do.
    if (s.strings.empty()) {
        out.push_back(0);
    }
    out.push_back(0);
}

} // namespace

SmbiosLayout layoutSmbios(const Smbios& smbios) {
    SmbiosLayout layout;
    for (const SmbiosStructure& s : smbios.structures) {
        const std::size_t start = layout.table.size();
        appendStructure(layout.table, s);
        // The size includes the strings and both terminators. For example, a 4-byte header, 2
        // formatted bytes and the string "AB" give 4 + 2 + 3 + 1 = 10.
        const std::size_t size = layout.table.size() - start;
        layout.structures.push_back({s.handle, start, size});
        layout.largestStructure =
            std::max(layout.largestStructure, static_cast<std::uint16_t>(size));
    }
    return layout;
}

Bytes buildSmbiosTable(const Smbios& smbios) {
    return layoutSmbios(smbios).table;
}

std::uint8_t checksumFor(std::span<const std::uint8_t> bytes) {
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    // For example, a sum of 1F3h keeps F3h and yields 0Dh. A sum whose low byte is 0 gives 100h,
    // which the cast turns into 0.
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

Bytes buildEntryPoint(const Smbios& smbios, const SmbiosLayout& layout,
                      std::uint32_t tableAddress) {
    Bytes ep(kEntryPointLength, 0);
    // Only the four characters are copied, not the literal's terminating zero.
    std::copy_n("_SM_", 4, ep.begin());
    ep[0x05] = static_cast<std::uint8_t>(kEntryPointLength);
    ep[0x06] = smbios.major;
    ep[0x07] = smbios.minor;
    putWord(ep, 0x08, layout.largestStructure);
    std::copy_n("_DMI_", 5, ep.begin() + 0x10);
    putWord(ep, 0x16, static_cast<std::uint16_t>(layout.table.size()));
    putDword(ep, 0x18, tableAddress);
    putWord(ep, 0x1C, static_cast<std::uint16_t>(layout.structures.size()));
    ep[0x1E] = static_cast<std::uint8_t>((smbios.major << 4) | (smbios.minor & 0x0F));
    // The intermediate checksum covers 10h-1Eh and is part of the outer sum.
    ep[0x15] = checksumFor(std::span(ep).subspan(0x10));
    ep[0x04] = checksumFor(ep);
    return ep;
}

Bytes buildPnpHeader(const platform::PnpEntry& entry) {
    Bytes header(kPnpHeaderLength, 0);
    std::copy_n("$PnP", 4, header.begin());
    header[0x04] = 0x10; // version 1.0
    header[0x05] = static_cast<std::uint8_t>(kPnpHeaderLength);
    putWord(header, 0x0D, entry.offset);
    putWord(header, 0x0F, entry.segment);
    putWord(header, 0x11, entry.offset);                       // protected-mode offset
    // The protected-mode base is the segment times 16: F000h gives F0000h.
    putDword(header, 0x13, std::uint32_t{entry.segment} << 4); // protected-mode code base
    putWord(header, 0x1B, entry.dataSelector);
    putDword(header, 0x1D, std::uint32_t{entry.dataSelector} << 4); // protected-mode data base
    // Computed last, with byte 08h still zero, over all 21h bytes, so nothing written afterwards
    // can break it.
    header[0x08] = checksumFor(header);
    return header;
}

} // namespace sim
