#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

// First and last byte of the BIOS area the programs scan for "_SM_" and "$PnP".
inline constexpr std::uint32_t kBiosAreaStart = 0xE0000;
inline constexpr std::uint32_t kBiosAreaEnd = 0xFFFFF;
inline constexpr std::uint32_t kOneMegabyte = 0x100000;

// A read-only window onto physical memory; unmapped when destroyed.
class MappedRange {
  public:
    virtual ~MappedRange() = default;
    virtual std::span<const std::uint8_t> bytes() const = 0;
};

class PhysicalMemory {
  public:
    virtual ~PhysicalMemory() = default;
    // Copies physical memory below 1 MB into `out`. False when any byte of the
    // range cannot be read (the range lies outside what the backend offers).
    virtual bool read(std::uint32_t address, std::span<std::uint8_t> out) = 0;
    // Maps `length` bytes at `address` (any address, typically above 1 MB).
    // Null when the range cannot be mapped.
    virtual std::unique_ptr<MappedRange> map(std::uint64_t address, std::size_t length) = 0;
};

} // namespace platform
