/*
 * Test doubles for the hardware layer: a physical-memory fake, a PCI port fake, and helpers for
 * scratch files, fixtures and checksummed firmware structures. FakeMemory answers read from a
 * zeroed first megabyte and answers map from blocks stored with put, handing out FakeRange copies.
 * FakePciPorts keeps the address last written to 0CF8h and answers data reads from its map. Tests
 * fill the public fields directly; reads and accesses count the calls the code under test makes.
 */
#pragma once

#include "hw/smbios_image.h"
#include "platform/physical_memory.h"
#include "platform/ports.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hwtest {

using hw::Bytes;

// Physical memory below 1 MB as an image; map() serves only the ranges
// given to it with `place`, like firmware areas above 1 MB.
class FakeMemory final : public platform::PhysicalMemory {
  public:
    // Zeroed, so low memory that nothing was written to reads as 0.
    Bytes low = Bytes(platform::kOneMegabyte, 0);
    // Keyed by start address; a put to the same start replaces the block.
    std::map<std::uint64_t, Bytes> high;
    int reads = 0;

    // Below 1 MB the bytes are copied into low and must end within it; at or above 1 MB they
    // become a block of their own that map can serve.
    void put(std::uint64_t address, const Bytes& bytes) {
        if (address < platform::kOneMegabyte)
            std::copy(bytes.begin(), bytes.end(), low.begin() + static_cast<long>(address));
        else
            high[address] = bytes;
    }
    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        // Counts every call, refused ones included.
        ++reads;
        // The sum is taken in 64 bits so the length cannot wrap it. A read must lie wholly in the
        // first megabyte: 2 bytes at 0xFFFFF end at 0x100001 and are refused.
        if (std::uint64_t{address} + out.size() > low.size())
            return false;
        std::copy_n(low.begin() + address, out.size(), out.begin());
        return true;
    }
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override;
};

class FakeRange final : public platform::MappedRange {
  public:
    explicit FakeRange(Bytes b) : bytes_(std::move(b)) {}
    std::span<const std::uint8_t> bytes() const override { return bytes_; }

  private:
    Bytes bytes_;
};

inline std::unique_ptr<platform::MappedRange> FakeMemory::map(std::uint64_t address,
                                                              std::size_t length) {
    // Only a block that holds the whole range serves it, as a copy; blocks are tried in address
    // order and the first that fits wins. For example, a 0x100-byte block at 0x200000 answers
    // map(0x200010, 0x10) with its bytes 0x10 to 0x1F, while a range straddling two blocks gets
    // nullptr.
    for (const auto& [at, bytes] : high)
        if (at <= address && address + length <= at + bytes.size())
            return std::make_unique<FakeRange>(
                Bytes(bytes.begin() + static_cast<long>(address - at),
                      bytes.begin() + static_cast<long>(address - at + length)));
    return nullptr;
}

// PCI configuration mechanism 1 over a map of dwords keyed by the address
// written to 0CF8h (register bits 1-0 clear).
class FakePciPorts final : public platform::Ports {
  public:
    // Keyed by the full dword written to 0CF8h.
    std::map<std::uint32_t, std::uint32_t> config;
    // When false, reading 0CF8h back gives 0 instead of what was written there.
    bool decodesMechanismOne = true;
    std::uint32_t address = 0;
    // Counts 32-bit accesses only.
    int accesses = 0;

    // Byte reads always return FFh, and byte writes are dropped.
    std::uint8_t in8(std::uint16_t) override { return 0xFF; }
    void out8(std::uint16_t, std::uint8_t) override {}
    std::uint32_t in32(std::uint16_t port) override {
        ++accesses;
        if (port == 0xCF8)
            return decodesMechanismOne ? address : 0;
        auto it = config.find(address);
        // Every port other than 0CF8h reads the dword at the current address; an address with no
        // entry reads as all ones.
        return it == config.end() ? 0xFFFFFFFF : it->second;
    }
    void out32(std::uint16_t port, std::uint32_t value) override {
        ++accesses;
        if (port == 0xCF8)
            address = value;
    }
};

// A file that cannot be opened gives empty bytes.
inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string fixture(const std::string& name) {
    return std::string(HW_FIXTURES) + "/" + name;
}

// A scratch directory removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hwtest.XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // Removes the directory together with everything written into it.
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }

  private:
    std::string path_;
};

// Sets a checksum byte so that bytes [0, length) sum to 0.
inline void fixChecksum(Bytes& bytes, std::size_t checksumAt, std::size_t length) {
    // Zeroed first so that the old checksum value does not count. For example, if the other bytes
    // sum to 30h, the byte becomes D0h and the total wraps to 0.
    bytes[checksumAt] = 0;
    std::uint8_t sum = hw::byteSum(std::span(bytes).first(length));
    bytes[checksumAt] = static_cast<std::uint8_t>(-sum);
}

// A "$PnP" installation structure (version 10h, length 21h) with the given
// real-mode entry and data segment, checksum valid.
inline Bytes pnpHeader(std::uint16_t segment, std::uint16_t offset, std::uint16_t data) {
    Bytes h(0x21, 0);
    h[0] = '$', h[1] = 'P', h[2] = 'n', h[3] = 'P';
    h[4] = 0x10;
    h[5] = 0x21;
    // Multi-byte fields are stored low byte first: the entry offset at 0Dh, its segment at 0Fh and
    // the data segment at 1Bh.
    h[0x0D] = static_cast<std::uint8_t>(offset), h[0x0E] = static_cast<std::uint8_t>(offset >> 8);
    h[0x0F] = static_cast<std::uint8_t>(segment), h[0x10] = static_cast<std::uint8_t>(segment >> 8);
    h[0x1B] = static_cast<std::uint8_t>(data), h[0x1C] = static_cast<std::uint8_t>(data >> 8);
    // The checksum byte sits at offset 8 and covers the whole 21h-byte structure.
    fixChecksum(h, 8, 0x21);
    return h;
}

} // namespace hwtest
