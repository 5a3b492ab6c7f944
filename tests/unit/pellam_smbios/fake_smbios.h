#pragma once

// A small PC for SMBIOS tests: the first megabyte of physical memory with an
// optional table above it, a PnP BIOS answering functions 50h and 51h from a
// list of structures, and builders for structures, tables and entry points.

#include "../pellam_input/fake_platform.h"
#include "platform/bios.h"
#include "platform/physical_memory.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;

// Type, formatted length, handle, the fields after the header, then the
// strings, each ended by a zero byte, and the zero byte ending the set.
inline Bytes smbiosStructure(std::uint8_t type, std::uint16_t handle, const Bytes& fields,
                             const std::vector<std::string>& strings) {
    Bytes out;
    out.push_back(type);
    out.push_back(static_cast<std::uint8_t>(4 + fields.size()));
    out.push_back(static_cast<std::uint8_t>(handle));
    out.push_back(static_cast<std::uint8_t>(handle >> 8));
    for (const std::uint8_t b : fields)
        out.push_back(b);
    for (const std::string& s : strings) {
        for (const char c : s)
            out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    if (strings.empty())
        out.push_back(0);
    out.push_back(0);
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline void putWord(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putDword(Bytes& bytes, std::size_t at, std::uint32_t value) {
    putWord(bytes, at, static_cast<std::uint16_t>(value));
    putWord(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A 31-byte "_SM_" entry point describing a table.
inline Bytes entryPoint(std::uint32_t tableAddress, std::uint16_t tableLength,
                        std::uint16_t count) {
    Bytes ep(31, 0);
    const std::string anchor = "_SM_";
    std::copy(anchor.begin(), anchor.end(), ep.begin());
    ep[5] = 0x1F;
    const std::string dmi = "_DMI_";
    std::copy(dmi.begin(), dmi.end(), ep.begin() + 0x10);
    putWord(ep, 0x16, tableLength);
    putDword(ep, 0x18, tableAddress);
    putWord(ep, 0x1C, count);
    return ep;
}

// A "$PnP" installation structure of `length` bytes (21h as usual; at least
// 1Dh, the fields used) with a valid checksum.
inline Bytes pnpHeader(std::uint16_t segment, std::uint16_t offset, std::uint16_t dataSegment,
                       std::uint8_t length = 0x21) {
    Bytes h(length, 0);
    const std::string sig = "$PnP";
    std::copy(sig.begin(), sig.end(), h.begin());
    h[4] = 0x10; // version 1.0
    h[5] = length;
    putWord(h, 0x0D, offset);
    putWord(h, 0x0F, segment);
    putWord(h, 0x1B, dataSegment);
    unsigned sum = 0;
    for (const std::uint8_t b : h)
        sum += b;
    h[8] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    return h;
}

class FakeRange final : public platform::MappedRange {
  public:
    explicit FakeRange(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::span<const std::uint8_t> bytes() const override { return bytes_; }

  private:
    std::span<const std::uint8_t> bytes_;
};

class FakeMemory final : public platform::PhysicalMemory {
  public:
    FakeMemory() : low(platform::kOneMegabyte, 0) {}

    void put(std::uint32_t address, const Bytes& bytes) {
        if (std::uint64_t{address} + bytes.size() > low.size())
            throw std::out_of_range("test data beyond the first megabyte");
        std::copy(bytes.begin(), bytes.end(), low.begin() + address);
    }

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        if (std::uint64_t{address} + out.size() > low.size())
            return false;
        std::copy_n(low.begin() + address, out.size(), out.begin());
        return true;
    }

    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override {
        mapped.push_back({address, length});
        for (const auto& [base, bytes] : high) {
            if (address >= base && address + length <= base + bytes.size())
                return std::make_unique<FakeRange>(
                    std::span(bytes).subspan(address - base, length));
        }
        return nullptr;
    }

    Bytes low;
    std::map<std::uint64_t, Bytes> high;
    std::vector<std::pair<std::uint64_t, std::size_t>> mapped;
};

class FakeBios final : public platform::Bios {
  public:
    platform::PciBiosWord pciReadConfigWord(std::uint8_t, std::uint8_t, std::uint8_t,
                                            std::uint8_t) override {
        return {0x81, 0};
    }

    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry& entry,
                                   platform::PnpSmbiosInfo& out) override {
        entries.push_back(entry);
        out = info;
        return infoStatus;
    }

    // Handles are list positions; the last structure names FFFFh as next.
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry& entry, std::uint16_t& handle,
                                        std::vector<std::uint8_t>& structure,
                                        std::uint16_t selector) override {
        entries.push_back(entry);
        selectors.push_back(selector);
        ++fetches;
        if (handle >= structures.size() || handle == failAtHandle)
            return failStatus;
        structure = structures[handle];
        handle = repeatHandle                       ? handle
                 : handle + 1u == structures.size() ? std::uint16_t{0xFFFF}
                                                    : static_cast<std::uint16_t>(handle + 1);
        return platform::kPnpSuccess;
    }

    std::uint16_t equipmentWord() override { return 0; }

    platform::PnpSmbiosInfo info{0x24, 0, 0x40, 0x000F8000, 0x200};
    std::uint16_t infoStatus = platform::kPnpSuccess;
    std::vector<Bytes> structures;
    std::uint16_t failAtHandle = 0xFFFF;
    std::uint16_t failStatus = platform::kPnpInvalidHandle;
    bool repeatHandle = false; // a broken BIOS naming the same handle again
    std::size_t fetches = 0;
    std::vector<platform::PnpEntry> entries;
    std::vector<std::uint16_t> selectors;
};

// Where the tests put things in the first megabyte.
inline constexpr std::uint32_t kEntryAddress = 0xFA000;
inline constexpr std::uint32_t kTableAddress = 0x9F000;
inline constexpr std::uint32_t kPnpAddress = 0xE5A00;

// The machine with the run context and an SMB.TMP run log.
struct SmbiosRig {
    SmbiosRig() {
        rig.run.runLog =
            rig.dos.open("SMB.TMP", platform::FileMode::Write, platform::Translation::Binary).file;
    }

    // Puts a table below 1 MB and its entry point in the F segment.
    void installTable(const Bytes& table, std::uint16_t count = 0) {
        memory.put(kTableAddress, table);
        memory.put(kEntryAddress,
                   entryPoint(kTableAddress, static_cast<std::uint16_t>(table.size()), count));
    }
    void installPnp() { memory.put(kPnpAddress, pnpHeader(0xF000, 0x1234, 0x0040)); }

    std::string runLog() const { return rig.dos.contents("SMB.TMP"); }

    Rig rig;
    FakeMemory memory;
    FakeBios bios;
};

} // namespace pellam::test
