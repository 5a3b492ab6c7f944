#pragma once

#include "core/prg_error.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

// The encoding of a FRU field, as bits 7-6 of its type/length byte. None is
// what a name lookup gives for a name that is no type.
enum class FieldType : std::uint8_t {
    Binary = 0,
    BcdPlus = 1,
    Ascii6 = 2,
    Ascii8 = 3,
    None = 4,
};

// A type/length byte: type in bits 7-6, data byte count (0 to 63) in bits 5-0.
inline constexpr std::uint8_t kEndOfFields = 0xC1; // in place of a type/length byte
inline constexpr std::uint8_t kFieldLengthMask = 0x3F;

constexpr FieldType typeOf(std::uint8_t typeLength) {
    return static_cast<FieldType>(typeLength >> 6);
}
constexpr std::uint8_t lengthOf(std::uint8_t typeLength) {
    return typeLength & kFieldLengthMask;
}
constexpr std::uint8_t typeLengthByte(FieldType type, std::size_t length) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(type) & 3U) << 6 |
                                     (length & kFieldLengthMask));
}

// "BIN", "BCD", "ASCII6", "ASCII" in any case; None for anything else.
FieldType fieldTypeFromName(std::string_view name);

// The bytes of one encoded field value and their count.
struct EncodedValue {
    static constexpr std::size_t kCapacity = 256;
    std::array<std::uint8_t, kCapacity> bytes{};
    std::uint16_t length = 0;

    std::span<const std::uint8_t> view() const { return {bytes.data(), length}; }
    void assign(std::span<const std::uint8_t> data);
};

// Encodes `text` as `type` into `out`. 0, or kInvalidBcd for a BCD plus text
// with a character that is no digit (its nibble stays 0, the rest is
// converted). An odd-length BCD plus text is reported as the warning
// kOddBcdLength and gets a "0" in front (`text` is replaced by the padded
// text); a 6-bit text is upper-cased in place. Bytes beyond the buffer's 256
// are not written.
ErrorCode encodeField(FieldType type, std::string& text, EncodedValue& out, PrgError& errors);

// The readable text of stored field bytes (`bytes` is the field's data, as
// long as its type/length byte says).
std::string decodeField(FieldType type, std::span<const std::uint8_t> bytes);

// The manufacturing clock: whole minutes from 1 January 1996 00:00 to the
// given local time, and its three stored bytes (least significant first).
std::uint32_t fruClockMinutes(const std::tm& localTime);
std::array<std::uint8_t, 3> fruClockBytes(std::uint32_t minutes);

// The byte that makes the sum of `bytes` and itself 0 modulo 256.
std::uint8_t zeroChecksum(std::span<const std::uint8_t> bytes);
// True when `bytes` sum to 0 modulo 256.
bool sumsToZero(std::span<const std::uint8_t> bytes);

// How the FRU display shows a field's contents: the type's caption, "= ",
// the value as text and a line feed.
std::string fieldDisplayText(FieldType type, std::span<const std::uint8_t> data);

} // namespace pellam
