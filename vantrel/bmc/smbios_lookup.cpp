#include "bmc/smbios_lookup.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {

namespace {

constexpr std::uint32_t kAnchorScanStart = 0xF0000;
constexpr std::uint32_t kAnchorScanLast = 0xFFFF0;
constexpr char kAnchor[] = "_SM_";

// Entry point fields, offsets from the anchor (LS byte first).
constexpr std::size_t kTableLengthOffset = 0x16;    // 16 bits
constexpr std::size_t kTableAddressOffset = 0x18;   // 32 bits
constexpr std::size_t kStructureCountOffset = 0x1C; // 16 bits
constexpr std::size_t kEntryPointUsed = 0x1E;

constexpr std::uint8_t kTypeProcessor = 4;
constexpr std::uint8_t kTypeMemoryDevice = 17;
constexpr std::size_t kSocketDesignation = 0x04;
constexpr std::size_t kDeviceLocator = 0x10;
constexpr std::size_t kBankLocator = 0x11;
constexpr std::size_t kHeaderSize = 4; // type, length, handle

struct EntryPoint {
    std::uint32_t tableAddress;
    std::uint16_t tableLength;
    std::uint16_t structureCount;
};

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(le16(p)) | static_cast<std::uint32_t>(le16(p + 2)) << 16;
}

std::optional<EntryPoint> findEntryPoint(platform::PhysicalMemory& memory) {
    std::vector<std::uint8_t> segment(platform::kOneMegabyte - kAnchorScanStart);
    if (!memory.read(kAnchorScanStart, segment))
        return std::nullopt;
    for (std::uint32_t address = kAnchorScanStart; address <= kAnchorScanLast; ++address) {
        const std::uint8_t* p = segment.data() + (address - kAnchorScanStart);
        if (std::memcmp(p, kAnchor, 4) != 0)
            continue;
        // An anchor too close to the end of the first megabyte has no fields.
        if (address - kAnchorScanStart + kEntryPointUsed > segment.size())
            return std::nullopt;
        return EntryPoint{le32(p + kTableAddressOffset), le16(p + kTableLengthOffset),
                          le16(p + kStructureCountOffset)};
    }
    return std::nullopt;
}

// The structure table's bytes: copied when it lies below 1 MB, mapped above.
class TableBytes {
  public:
    bool load(platform::PhysicalMemory& memory, const EntryPoint& entry) {
        const std::uint64_t end = std::uint64_t{entry.tableAddress} + entry.tableLength;
        if (end <= platform::kOneMegabyte) {
            copy_.resize(entry.tableLength);
            if (!memory.read(entry.tableAddress, copy_))
                return false;
            bytes_ = copy_;
            return true;
        }
        mapped_ = memory.map(entry.tableAddress, entry.tableLength);
        if (!mapped_ || mapped_->bytes().size() < entry.tableLength)
            return false;
        bytes_ = mapped_->bytes().first(entry.tableLength);
        return true;
    }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> copy_;
    std::unique_ptr<platform::MappedRange> mapped_;
    std::span<const std::uint8_t> bytes_;
};

// One structure: its formatted area and the string set after it.
struct Structure {
    std::span<const std::uint8_t> formatted;
    std::span<const std::uint8_t> strings; // up to, not including, the double zero
};

// The structure at `offset`, or none when it runs past the table. `next`
// receives the offset of the structure after it.
std::optional<Structure> structureAt(std::span<const std::uint8_t> table, std::size_t offset,
                                     std::size_t& next) {
    if (offset + kHeaderSize > table.size() || table[offset + 1] < kHeaderSize)
        return std::nullopt;
    const std::size_t stringsStart = offset + table[offset + 1];
    for (std::size_t i = stringsStart; i + 1 < table.size(); ++i) {
        if (table[i] == 0 && table[i + 1] == 0) {
            next = i + 2;
            return Structure{table.subspan(offset, table[offset + 1]),
                             table.subspan(stringsStart, i - stringsStart)};
        }
    }
    return std::nullopt;
}

// The string a string field numbers; number 0, a field outside the formatted
// area and a number past the last string all give the empty text.
std::string fieldString(const Structure& s, std::size_t field) {
    if (field >= s.formatted.size() || s.formatted[field] == 0)
        return {};
    unsigned number = s.formatted[field];
    std::size_t start = 0;
    while (start < s.strings.size()) {
        std::size_t end = start;
        while (end < s.strings.size() && s.strings[end] != 0)
            ++end;
        if (--number == 0) {
            const std::size_t length = std::min(end - start, kSmbiosNameMax);
            return std::string(reinterpret_cast<const char*>(s.strings.data() + start), length);
        }
        start = end + 1;
    }
    return {};
}

// The index-th structure of `type` in table order.
template <typename Visit>
bool visitStructure(platform::PhysicalMemory& memory, std::uint8_t type, int index, Visit visit) {
    const auto entry = findEntryPoint(memory);
    TableBytes table;
    if (!entry || !table.load(memory, *entry))
        return false;
    std::size_t offset = 0;
    int seen = 0;
    for (unsigned n = 0; n < entry->structureCount; ++n) {
        std::size_t next = 0;
        const auto s = structureAt(table.bytes(), offset, next);
        if (!s)
            return false;
        if (s->formatted[0] == type && seen++ == index) {
            visit(*s);
            return true;
        }
        offset = next;
    }
    return false;
}

} // namespace

bool memoryDeviceName(platform::PhysicalMemory& memory, int index, std::string& name) {
    return visitStructure(memory, kTypeMemoryDevice, index, [&](const Structure& s) {
        const std::string device = fieldString(s, kDeviceLocator);
        const std::string bank = fieldString(s, kBankLocator);
        name = device == bank ? device : device + " " + bank + " ";
    });
}

bool processorName(platform::PhysicalMemory& memory, int index, std::string& name) {
    return visitStructure(memory, kTypeProcessor, index, [&](const Structure& s) {
        const std::string socket = fieldString(s, kSocketDesignation);
        name = socket.substr(0, socket.find(' '));
    });
}

} // namespace vantrel
