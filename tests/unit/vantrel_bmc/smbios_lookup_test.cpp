/*
 * Tests memoryDeviceName and processorName against fake physical memory. TableBuilder lays out
 * structures that point to their strings by number. install writes a "_SM_" entry point with the
 * table length, address and structure count, then places the table in the F segment or in a mapped
 * high region. expectNames checks each index's result and output string. The cases cover strings
 * joined from two numbers, missing and overlong strings, the first word of a processor name, an
 * unaligned anchor, the structure count, a table above 1 MB and a shortened table length.
 */
#include "bmc/smbios_lookup.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Physical memory: the F segment below 1 MB, and optionally one region
// above it that can only be mapped.
class FakeMemory final : public platform::PhysicalMemory {
  public:
    Bytes fSegment = Bytes(0x10000, 0);
    std::uint64_t highAddress = 0;
    Bytes high;

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        // Reads succeed only from F0000h up to 1 MB, so a higher table can be reached only through
        // map.
        if (address < 0xF0000 || address + out.size() > platform::kOneMegabyte)
            return false;
        std::memcpy(out.data(), fSegment.data() + (address - 0xF0000), out.size());
        return true;
    }
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override {
        // Returns null unless the whole range lies inside the one high region.
        if (high.empty() || address < highAddress || address + length > highAddress + high.size())
            return nullptr;
        return std::make_unique<Range>(
            std::span<const std::uint8_t>(high).subspan(address - highAddress, length));
    }

  private:
    struct Range final : platform::MappedRange {
        explicit Range(std::span<const std::uint8_t> b) : b_(b) {}
        std::span<const std::uint8_t> bytes() const override { return b_; }
        std::span<const std::uint8_t> b_;
    };
};

// Builds a structure table: formatted areas with string numbers, then
// their string sets.
class TableBuilder {
  public:
    // `fields` maps formatted-area offsets to bytes; `length` is the
    // formatted area's size.
    TableBuilder& add(std::uint8_t type, std::uint8_t length,
                      std::vector<std::pair<std::size_t, std::uint8_t>> fields,
                      std::vector<std::string> strings) {
        Bytes s(length, 0);
        s[0] = type;
        s[1] = length;
        s[2] = static_cast<std::uint8_t>(count_);
        for (auto [offset, value] : fields)
            s[offset] = value;
        for (const std::string& text : strings) {
            s.insert(s.end(), text.begin(), text.end());
            s.push_back(0);
        }
        // Each string ends in a zero, and one more zero closes the set. With no strings the set is
        // two zeros, so add(16, 0x0F, {}, {}) makes 17 bytes.
        if (strings.empty())
            s.push_back(0);
        s.push_back(0);
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        ++count_;
        return *this;
    }
    TableBuilder& memory(std::uint8_t device, std::uint8_t bank, std::vector<std::string> strings) {
        // The device and bank string numbers sit at 10h and 11h of a 15h-byte area. processor puts
        // its socket number at 04h of a 1Ah-byte area.
        return add(17, 0x15, {{0x10, device}, {0x11, bank}}, std::move(strings));
    }
    TableBuilder& processor(std::uint8_t socket, std::vector<std::string> strings) {
        return add(4, 0x1A, {{0x04, socket}}, std::move(strings));
    }
    const Bytes& bytes() const { return bytes_; }
    int count() const { return count_; }

  private:
    Bytes bytes_;
    int count_ = 0;
};

// Places the entry point at `anchor` and the table at `tableAddress` (in
// the F segment, or above 1 MB when it lies there).
void install(FakeMemory& memory, const TableBuilder& table, std::uint32_t anchor,
             std::uint32_t tableAddress, int count = -1) {
    Bytes& f = memory.fSegment;
    const std::size_t at = anchor - 0xF0000;
    std::memcpy(f.data() + at, "_SM_", 4);
    const auto length = static_cast<std::uint16_t>(table.bytes().size());
    const auto structures = static_cast<std::uint16_t>(count < 0 ? table.count() : count);
    // The table length goes little-endian at 16h, the address at 18h to 1Bh and the structure
    // count at 1Ch, all counted from the anchor.
    f[at + 0x16] = length & 0xFF;
    f[at + 0x17] = length >> 8;
    for (int i = 0; i < 4; ++i)
        f[at + 0x18 + i] = static_cast<std::uint8_t>(tableAddress >> (8 * i));
    f[at + 0x1C] = structures & 0xFF;
    f[at + 0x1D] = structures >> 8;
    if (tableAddress >= platform::kOneMegabyte) {
        memory.highAddress = tableAddress;
        memory.high = table.bytes();
    } else {
        std::copy(table.bytes().begin(), table.bytes().end(), f.begin() + (tableAddress - 0xF0000));
    }
}

TableBuilder sampleTable() {
    TableBuilder t;
    t.add(0, 0x18, {{0x04, 1}}, {"BIOS vendor"})
        .processor(1, {"CPU 1", "Maker"})
        .memory(1, 2, {"DIMM_A1", "BANK 0"})
        .add(16, 0x0F, {}, {}) // no strings: two zero bytes
        .memory(1, 1, {"DIMM_B1"})
        .processor(2, {"Maker", "Socket0"})
        .memory(0, 1, {"BANK 2"})
        .memory(1, 3, {"DIMM_D1", "BANK 3"}) // bank names a string that is not there
        .processor(0, {"Unused"})
        .memory(1, 1, {std::string(70, 'x')});
    return t;
}

struct NameCase {
    int index;
    const char* name; // nullptr: not found, output untouched
};

void expectNames(FakeMemory& memory, bool (*lookup)(platform::PhysicalMemory&, int, std::string&),
                 std::initializer_list<NameCase> cases) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.index);
        // Preset so that a failed lookup which still writes the output is caught.
        std::string out = "untouched";
        EXPECT_EQ(lookup(memory, c.index, out), c.name != nullptr);
        EXPECT_EQ(out, c.name != nullptr ? c.name : "untouched");
    }
}

const std::string kLongName(64, 'x');

TEST(SmbiosLookup, MemoryDeviceNames) {
    FakeMemory memory;
    install(memory, sampleTable(), 0xF0000, 0xF1000);
    // The device and bank strings each get a trailing space. With equal numbers (DIMM_B1) the
    // string appears once, a zero or missing number leaves its part empty, and the 70-character
    // name is cut to 64.
    expectNames(memory, memoryDeviceName,
                {{0, "DIMM_A1 BANK 0 "},
                 {1, "DIMM_B1"},
                 {2, " BANK 2 "},
                 {3, "DIMM_D1  "},
                 {4, kLongName.c_str()},
                 {5, nullptr},
                 {-1, nullptr}});
}

TEST(SmbiosLookup, ProcessorNamesTakeTheFirstWord) {
    FakeMemory memory;
    install(memory, sampleTable(), 0xF0000, 0xF1000);
    // Only the first word of the socket string is kept. Socket number 0 is still found, but gives
    // an empty name.
    expectNames(memory, processorName, {{0, "CPU"}, {1, "Socket0"}, {2, ""}, {3, nullptr}});
}

TEST(SmbiosLookup, AnchorIsFoundAtAnyByteAddress) {
    FakeMemory memory;
    // 0xF8005 is not a multiple of 16, yet the anchor is expected to be found.
    install(memory, sampleTable(), 0xF8005, 0xF1000);
    expectNames(memory, processorName, {{0, "CPU"}});
}

TEST(SmbiosLookup, NoAnchorLeavesTheOutputUntouched) {
    FakeMemory memory;
    expectNames(memory, memoryDeviceName, {{0, nullptr}});
    expectNames(memory, processorName, {{0, nullptr}});
}

TEST(SmbiosLookup, WalkStopsAtTheStructureCount) {
    FakeMemory memory;
    // Five structures end at DIMM_B1, so the third memory device and the second processor are out
    // of reach.
    install(memory, sampleTable(), 0xF0000, 0xF1000, 5); // up to DIMM_B1
    expectNames(memory, memoryDeviceName, {{1, "DIMM_B1"}, {2, nullptr}});
    expectNames(memory, processorName, {{0, "CPU"}, {1, nullptr}});
}

TEST(SmbiosLookup, TableAboveOneMegabyteIsMapped) {
    FakeMemory memory;
    // 0x7FFE0000 lies above 1 MB, so install puts the table in the mapped region.
    install(memory, sampleTable(), 0xFE000, 0x7FFE0000);
    expectNames(memory, memoryDeviceName, {{0, "DIMM_A1 BANK 0 "}, {1, "DIMM_B1"}});
    expectNames(memory, processorName, {{1, "Socket0"}});

    memory.high.clear(); // nothing mapped there
    expectNames(memory, processorName, {{0, nullptr}});
}

TEST(SmbiosLookup, TruncatedTableEndsTheWalk) {
    FakeMemory memory;
    TableBuilder t = sampleTable();
    install(memory, t, 0xF0000, 0xF1000);
    // Claim 30 bytes less: the last structures no longer fit.
    const auto shorter = static_cast<std::uint16_t>(t.bytes().size() - 30);
    // These offsets are the anchor's, because the anchor sits at F0000h, the start of fSegment.
    memory.fSegment[0x16] = shorter & 0xFF;
    memory.fSegment[0x17] = shorter >> 8;
    // The last structure takes 93 bytes: 21 formatted bytes, the 70-character string with its
    // zero, and a closing zero. Cutting 30 bytes therefore drops it, which is memory index 4.
    expectNames(memory, memoryDeviceName, {{0, "DIMM_A1 BANK 0 "}, {4, nullptr}});
}

} // namespace
} // namespace vantrel
