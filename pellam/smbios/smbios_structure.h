#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// Offsets of the structure header shared by every SMBIOS structure.
namespace smbios {
inline constexpr std::size_t kTypeOffset = 0;
inline constexpr std::size_t kLengthOffset = 1;
inline constexpr std::size_t kHandleOffset = 2; // 16 bits, LS byte first
inline constexpr std::size_t kHeaderSize = 4;
// Bit 7 of the chassis type byte: the chassis has a lock.
inline constexpr std::uint8_t kChassisLockBit = 0x80;
} // namespace smbios

// One SMBIOS structure seen in place: the formatted area (type, length,
// handle, fields) followed by its string set (strings ended by a zero byte,
// the set ended by a second zero byte). The bytes belong to the table or
// buffer the structure was found in and must outlive the view.
class SmbiosStructure {
  public:
    // `bytes` starts at the structure's type byte and ends after its string
    // set (or at the end of the table when the set is not terminated there).
    // `offset` is where the structure starts in its table.
    SmbiosStructure(std::span<const std::uint8_t> bytes, std::size_t offset);

    std::uint8_t type() const { return byteAt(smbios::kTypeOffset); }
    // Length of the formatted area as the structure declares it.
    std::uint8_t length() const { return byteAt(smbios::kLengthOffset); }
    std::uint16_t handle() const { return wordAt(smbios::kHandleOffset); }

    // Fields of the formatted area, LS byte first. A field that lies beyond
    // the formatted area (an older, shorter structure) reads as 0.
    std::uint8_t byteAt(std::size_t offset) const;
    std::uint16_t wordAt(std::size_t offset) const;
    std::uint32_t dwordAt(std::size_t offset) const;

    // String `number` of the set (counted from 1). 0 gives an empty text, and
    // so does a number beyond the last string (the text at the set's end).
    std::string string(std::uint8_t number) const;
    // The string named by the string-number field at `fieldOffset`.
    std::string stringField(std::size_t fieldOffset) const { return string(byteAt(fieldOffset)); }
    // The first `limit` strings of the set, in set order.
    std::vector<std::string> strings(std::size_t limit) const;

    // Where the structure starts in its table, and the number of bytes it
    // takes there (formatted area and string set).
    std::size_t offset() const { return offset_; }
    std::size_t size() const { return bytes_.size(); }
    // All of its bytes: formatted area and string set.
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    std::size_t formattedEnd() const;
    // Where string `number` (from 1) starts, or nullopt past the set's end.
    std::optional<std::size_t> stringStart(std::uint8_t number) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
};

// The structure that starts at `offset` of `table`, or none when fewer than
// the 4 header bytes remain there. The structure ends after the first pair of
// zero bytes that follows its formatted area, or at the end of the table.
std::optional<SmbiosStructure> structureAt(std::span<const std::uint8_t> table, std::size_t offset);

// The structure after `current` in `table`, or none at the end of the table.
std::optional<SmbiosStructure> nextStructure(std::span<const std::uint8_t> table,
                                             const SmbiosStructure& current);

// Name of a chassis type (bit 7, the lock flag, is ignored). Values without
// a name (00h and above 18h) give "Unknown".
std::string_view chassisTypeName(std::uint8_t chassisType);

} // namespace pellam
