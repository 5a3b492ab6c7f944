#include "smbios/smbios_structure.h"

#include <algorithm>
#include <array>

namespace pellam {

SmbiosStructure::SmbiosStructure(std::span<const std::uint8_t> bytes, std::size_t offset)
    : bytes_(bytes), offset_(offset) {}

std::size_t SmbiosStructure::formattedEnd() const {
    // A declared length below the header size still keeps the header intact.
    const std::size_t declared =
        bytes_.size() > smbios::kLengthOffset ? bytes_[smbios::kLengthOffset] : std::size_t{0};
    return std::min(std::max(declared, smbios::kHeaderSize), bytes_.size());
}

std::uint8_t SmbiosStructure::byteAt(std::size_t offset) const {
    // The header is always readable; other fields only inside the formatted
    // area, so that a short structure never yields bytes of its strings.
    return offset < formattedEnd() ? bytes_[offset] : std::uint8_t{0};
}

std::uint16_t SmbiosStructure::wordAt(std::size_t offset) const {
    return static_cast<std::uint16_t>(byteAt(offset) | byteAt(offset + 1) << 8);
}

std::uint32_t SmbiosStructure::dwordAt(std::size_t offset) const {
    return static_cast<std::uint32_t>(wordAt(offset)) |
           static_cast<std::uint32_t>(wordAt(offset + 2)) << 16;
}

std::optional<std::size_t> SmbiosStructure::stringStart(std::uint8_t number) const {
    std::size_t at = formattedEnd();
    for (std::uint8_t n = 1;; ++n) {
        // A zero byte where a string should begin ends the set.
        if (at >= bytes_.size() || bytes_[at] == 0)
            return std::nullopt;
        if (n == number)
            return at;
        while (at < bytes_.size() && bytes_[at] != 0)
            ++at;
        ++at;
    }
}

std::string SmbiosStructure::string(std::uint8_t number) const {
    if (number == 0)
        return {};
    const auto start = stringStart(number);
    if (!start)
        return {};
    const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(*start);
    return {first, std::find(first, bytes_.end(), std::uint8_t{0})};
}

std::vector<std::string> SmbiosStructure::strings(std::size_t limit) const {
    std::vector<std::string> out;
    for (std::size_t n = 1; n <= limit && n <= 0xFF; ++n) {
        if (!stringStart(static_cast<std::uint8_t>(n)))
            break;
        out.push_back(string(static_cast<std::uint8_t>(n)));
    }
    return out;
}

std::optional<SmbiosStructure> structureAt(std::span<const std::uint8_t> table,
                                           std::size_t offset) {
    if (offset >= table.size() || table.size() - offset < smbios::kHeaderSize)
        return std::nullopt;
    const auto rest = table.subspan(offset);
    // The string set begins after the formatted area and ends with the first
    // pair of zero bytes there.
    std::size_t at = std::min(
        std::max<std::size_t>(rest[smbios::kLengthOffset], smbios::kHeaderSize), rest.size());
    std::size_t end = rest.size();
    for (; at + 1 < rest.size(); ++at) {
        if (rest[at] == 0 && rest[at + 1] == 0) {
            end = at + 2;
            break;
        }
    }
    return SmbiosStructure(rest.first(end), offset);
}

std::optional<SmbiosStructure> nextStructure(std::span<const std::uint8_t> table,
                                             const SmbiosStructure& current) {
    return structureAt(table, current.offset() + current.size());
}

namespace {

// Chassis type names, indexed by the type value 01h to 18h.
constexpr std::array<std::string_view, 0x19> kChassisTypes = {
    "Unknown",
    "Other",
    "Unknown",
    "Desktop",
    "Low Profile Desktop",
    "Pizza Box",
    "Mini Tower",
    "Tower",
    "Portable",
    "LapTop",
    "Notebook",
    "Hand Held",
    "Docking Station",
    "All in One",
    "Sub Notebook",
    "Space-saving",
    "Lunch Box",
    "Main Server Chassis",
    "Expansion Chassis",
    "SubChassis",
    "Bus Expansion Chassis",
    "Peripheral Chassis",
    "RAID Chassis",
    "Rack Mount Chassis",
    "Sealed-case PC",
};

} // namespace

std::string_view chassisTypeName(std::uint8_t chassisType) {
    const std::size_t index = chassisType & ~smbios::kChassisLockBit;
    return index < kChassisTypes.size() ? kChassisTypes[index] : kChassisTypes[0];
}

} // namespace pellam
