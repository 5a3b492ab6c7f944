#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// SMBIOS entry points and structure tables as byte images, with no I/O, so
// that the backend, its diagnostics and the tests share one code path.
namespace hw {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kEntryPoint2Length = 0x1F;
inline constexpr std::size_t kEntryPoint3Length = 0x18;
inline constexpr std::uint8_t kEndOfTableType = 127;

// Sum of the bytes modulo 256; a valid checksummed block sums to 0.
std::uint8_t byteSum(std::span<const std::uint8_t> bytes);

// The fields of an entry point that the programs and the backend use.
struct EntryPointInfo {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint16_t maxStructureSize = 0; // 2.x only
    std::uint64_t tableAddress = 0;
    std::uint32_t tableLength = 0;    // 2.x: exact length; 3.x: maximum size
    std::uint16_t structureCount = 0; // 2.x only
    std::uint8_t bcdRevision = 0;     // 2.x only
    bool version3 = false;
};

// Parses a "_SM_" (2.x, both checksums checked) or "_SM3_" entry point.
std::optional<EntryPointInfo> parseEntryPoint(std::span<const std::uint8_t> bytes);

// One structure of a table: offset of its first byte and its whole size
// (formatted area, strings and the closing double zero).
struct StructureSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint8_t type = 0;
    std::uint16_t handle = 0;
};

// Walks a structure table image. Stops after the end-of-table structure
// (type 127), at the end of the image, or at the first structure that does
// not fit in it (a truncated last structure is left out).
std::vector<StructureSpan> walkStructures(std::span<const std::uint8_t> table);

// The used length of a table image: up to the end of the last whole structure.
std::size_t usedLength(std::span<const std::uint8_t> table);

// Builds a 31-byte SMBIOS 2.x entry point ("_SM_", intermediate "_DMI_")
// describing `table` placed at `tableAddress`, with both checksums valid.
// Empty when the table does not fit the 2.x fields (over 65535 bytes, or an
// address that needs more than 32 bits).
Bytes synthesizeEntryPoint(std::span<const std::uint8_t> table, std::uint64_t tableAddress,
                           std::uint8_t major, std::uint8_t minor);

// The strings of a structure, in set order (for diagnostics).
std::vector<std::span<const std::uint8_t>> structureStrings(std::span<const std::uint8_t> table,
                                                            const StructureSpan& structure);

} // namespace hw
