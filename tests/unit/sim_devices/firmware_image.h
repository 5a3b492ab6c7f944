/*
 * Gives the tests their own readers for firmware data held in simulated physical memory:
 * little-endian word helpers, an 8-bit checksum, scans of the BIOS area for SMBIOS anchors and the
 * PnP header, and a walker over a structure table. The scans read their whole region in one call
 * and return empty or nullopt when that read fails. pnpEntryOf builds on findPnpHeader, and
 * walkTable uses word for each handle.
 */
#pragma once

#include "platform/bios.h"
#include "platform/physical_memory.h"
#include "sim/machine/machine_state.h"

#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Readers of the firmware data the way the programs find it, for the tests.
namespace sim::test {

inline std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    // Little-endian: b[at] is the low byte, so bytes 0x34, 0x12 give 0x1234; the caller keeps at +
    // 1 inside b.
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

inline std::uint32_t dword(std::span<const std::uint8_t> b, std::size_t at) {
    return word(b, at) | std::uint32_t{word(b, at + 2)} << 16;
}

inline unsigned byteSum(std::span<const std::uint8_t> b) {
    // Checksummed regions sum to zero modulo 256, so callers compare this result with 0.
    return std::accumulate(b.begin(), b.end(), 0u) & 0xFF;
}

// Addresses of "_SM_" anchors at 16-byte boundaries from F0000h to FFFFEh.
inline std::vector<std::uint32_t> findAnchors(platform::PhysicalMemory& memory) {
    Bytes segment(0x10000);
    std::vector<std::uint32_t> found;
    if (!memory.read(0xF0000, segment)) {
        return found;
    }
    // The segment is 0x10000 bytes, so offsets 0 to 0xFFF0 are checked in steps of 16.
    for (std::size_t at = 0; at + 4 <= segment.size(); at += 16) {
        if (std::string(segment.begin() + at, segment.begin() + at + 4) == "_SM_") {
            found.push_back(static_cast<std::uint32_t>(0xF0000 + at));
        }
    }
    return found;
}

// The first "$PnP" structure with a valid checksum in E0000h-FFFE0h.
inline std::optional<std::uint32_t> findPnpHeader(platform::PhysicalMemory& memory) {
    Bytes area(0x20000);
    if (!memory.read(0xE0000, area)) {
        return std::nullopt;
    }
    // The last offset tried is 0x1FFE0. The length byte at +5 bounds the checksum range, and a
    // zero length or one running past the buffer skips that candidate.
    for (std::size_t at = 0; at <= 0x1FFE0; at += 16) {
        if (std::string(area.begin() + at, area.begin() + at + 4) != "$PnP") {
            continue;
        }
        const std::size_t length = area[at + 5];
        if (length != 0 && at + length <= area.size() &&
            byteSum(std::span(area).subspan(at, length)) == 0) {
            return static_cast<std::uint32_t>(0xE0000 + at);
        }
    }
    return std::nullopt;
}

inline std::optional<platform::PnpEntry> pnpEntryOf(platform::PhysicalMemory& memory) {
    const auto at = findPnpHeader(memory);
    if (!at) {
        return std::nullopt;
    }
    Bytes header(0x21);
    memory.read(*at, header);
    // The three fields come from header offsets 0x0F, 0x0D and 0x1B, in that order.
    return platform::PnpEntry{word(header, 0x0F), word(header, 0x0D), word(header, 0x1B)};
}

struct WalkedStructure {
    std::uint8_t type = 0;
    std::uint16_t handle = 0;
    Bytes fields;
    std::vector<std::string> strings;
    std::size_t size = 0;
};

// Walks `count` structures: skip the formatted area, then the strings up to
// the double zero.
inline std::vector<WalkedStructure> walkTable(std::span<const std::uint8_t> table,
                                              std::size_t count) {
    std::vector<WalkedStructure> out;
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at + 4 <= table.size(); ++n) {
        WalkedStructure s;
        s.type = table[at];
        const std::size_t length = table[at + 1];
        s.handle = word(table, at + 2);
        // The formatted area's length includes the 4-byte header, so fields holds length - 4
        // bytes.
        s.fields.assign(table.begin() + at + 4, table.begin() + at + length);
        std::size_t p = at + length;
        while (p < table.size() && table[p] != 0) {
            std::string text;
            while (p < table.size() && table[p] != 0) {
                text.push_back(static_cast<char>(table[p++]));
            }
            s.strings.push_back(text);
            ++p;
        }
        // With no strings the set is just two zeros, so p skips both. Otherwise p already sits on
        // the final zero. For "A\0\0", p ends on the second zero and + 1 passes it.
        p = s.strings.empty() ? p + 2 : p + 1;
        s.size = p - at;
        out.push_back(s);
        at = p;
    }
    return out;
}

} // namespace sim::test
