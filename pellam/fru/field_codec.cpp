/*
 * Converts FRU field values between text and stored bytes, and supplies the checksum and
 * manufacturing-clock arithmetic. encodeField dispatches on the field type to one encoder per
 * type, each writing into a fixed 256-byte EncodedValue. decodeField and the display text run the
 * matching decoders the other way. fruClockMinutes turns a local time into minutes since 1996 by
 * counting days with a civil-date formula, and fruClockBytes splits those minutes into the three
 * stored bytes.
 */
#include "fru/field_codec.h"

#include "core/text_case.h"
#include "core/text_format.h"

#include <algorithm>
#include <numeric>

namespace pellam {
namespace {

struct TypeName {
    std::string_view name;
    FieldType type;
};

constexpr std::array<TypeName, 4> kTypeNames = {{
    {"BIN", FieldType::Binary},
    {"BCD", FieldType::BcdPlus},
    {"ASCII6", FieldType::Ascii6},
    {"ASCII", FieldType::Ascii8},
}};

// What a BCD plus nibble shows: digits, then blank, "-", ".", and blanks.
constexpr std::string_view kBcdPlusCharacters = "0123456789 -.   ";

// Any character that is no hex digit counts as 0, so a binary text such as "G1" still yields the
// byte 01h.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char upper = upperAscii(c);
    if (upper >= 'A' && upper <= 'F')
        return upper - 'A' + 10;
    return 0;
}

// Writes past the end are dropped, so the encoders stop at 256 bytes while still counting
// positions.
void put(EncodedValue& out, std::size_t at, std::uint8_t byte) {
    if (at < out.bytes.size())
        out.bytes[at] = byte;
}

std::uint16_t clampedLength(std::size_t length) {
    return static_cast<std::uint16_t>(std::min(length, EncodedValue::kCapacity));
}

void encodeAscii(std::string_view text, EncodedValue& out) {
    const std::size_t n = std::min(text.size(), out.bytes.size());
    std::copy_n(text.begin(), n, out.bytes.begin());
    out.length = clampedLength(n);
}

// Up to two characters are one byte holding their hexadecimal value; a longer
// text is kept as it stands.
void encodeBinary(std::string_view text, EncodedValue& out) {
    // Example: "1F" gives 1 and then 15, so (1 << 4) + 15 = 1Fh, one byte. "A" gives 0Ah, an empty
    // text gives one 00h byte, and "ABC" is stored as three ASCII bytes.
    if (text.size() >= 3) {
        encodeAscii(text, out);
        return;
    }
    unsigned value = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        value = (i == 0 ? 0U : value << 4) + static_cast<unsigned>(hexDigitValue(text[i]));
    out.bytes[0] = static_cast<std::uint8_t>(value);
    out.length = 1;
}

ErrorCode encodeBcdPlus(std::string& text, EncodedValue& out, PrgError& errors) {
    // Example: "123" raises the warning, becomes "0123" and packs to 01h 23h with length 2; the
    // caller gets the padded text back.
    if (text.size() % 2 != 0) {
        errors.warn(ErrorCode::kOddBcdLength);
        text.insert(text.begin(), '0');
    }
    ErrorCode result = ErrorCode::kSuccess;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint8_t byte = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const char c = text[i + k];
            // A non-digit leaves its nibble 0 and only marks the result, so the rest of the pair
            // and the later pairs are still packed.
            if (c < '0' || c > '9') {
                result = ErrorCode::kInvalidBcd;
                continue;
            }
            byte = static_cast<std::uint8_t>(byte | (c - '0') << (k == 0 ? 4 : 0));
        }
        put(out, i / 2, byte);
    }
    out.length = clampedLength(text.size() / 2);
    return result;
}

// Four 6-bit codes fill three bytes, the first code in the high bits of the
// first byte (this program's own order; the IPMI packing starts at the low
// bits). One zero byte follows the last byte written, and a second one when
// the text fills its last group.
void encodeAscii6(std::string& text, EncodedValue& out) {
    // Without upper-casing, 'a' would become 41h masked to 01h, the code of '!'; capitals stay
    // within the 6-bit range.
    std::transform(text.begin(), text.end(), text.begin(), upperAscii);
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::array<unsigned, 4> c{};
        const std::size_t inGroup = std::min<std::size_t>(4, text.size() - i);
        for (std::size_t k = 0; k < inGroup; ++k)
            c[k] = (static_cast<unsigned char>(text[i + k]) - 0x20U) & 0x3FU;
        // Example: "AB" gives codes 21h and 22h. The first byte is 21h << 2 | 22h >> 4 = 86h, and
        // the second is 22h << 4 cut to 20h. Two bytes are written, then one 00h, for a length of
        // 3.
        const std::array<std::uint8_t, 3> packed = {
            static_cast<std::uint8_t>(c[0] << 2 | c[1] >> 4),
            static_cast<std::uint8_t>(c[1] << 4 | c[2] >> 2),
            static_cast<std::uint8_t>(c[2] << 6 | c[3]),
        };
        // A group of k characters writes min(k, 3) bytes.
        for (std::size_t k = 0; k < std::min<std::size_t>(inGroup, 3); ++k)
            put(out, at++, packed[k]);
    }
    // A text whose length is a multiple of 4, the empty text included, ends with two 00h bytes;
    // any other length ends with one.
    const std::size_t zeros = text.size() % 4 == 0 ? 2 : 1;
    for (std::size_t k = 0; k < zeros; ++k)
        put(out, at++, 0x00);
    out.length = clampedLength(at);
}

std::string untilZero(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::string decodeBcdPlus(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kBcdPlusCharacters[byte >> 4];
        text += kBcdPlusCharacters[byte & 0x0F];
    }
    return text;
}

// Every 6-bit value the stored bytes hold, read back in the order of the
// packing above. A 00h byte does not end the text (it is part of a group or
// of the padding); the blanks the padding decodes to are dropped at the end.
std::string decodeAscii6(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t inGroup = std::min<std::size_t>(3, bytes.size() - i);
        std::array<unsigned, 3> b{};
        for (std::size_t k = 0; k < inGroup; ++k)
            b[k] = bytes[i + k];
        const std::array<unsigned, 4> c = {
            b[0] >> 2,
            (b[0] & 0x03U) << 4 | b[1] >> 4,
            (b[1] & 0x0FU) << 2 | b[2] >> 6,
            b[2] & 0x3FU,
        };
        // One byte carries one whole code, two bytes two, three bytes four.
        const std::size_t codes = inGroup == 3 ? 4 : inGroup;
        for (std::size_t k = 0; k < codes; ++k)
            text += static_cast<char>(c[k] + 0x20U);
    }
    // Example: 86h 20h 00h decodes to codes 21h, 22h, 00h, 00h, which is "AB  ", and that is
    // trimmed to "AB".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string fieldValueText(FieldType type, std::span<const std::uint8_t> data) {
    switch (type) {
    // Each byte, 00h included, shows as two hex digits and a space; the other types decode as
    // text, and the default case covers 8-bit ASCII.
    case FieldType::Binary: {
        std::string text;
        for (const std::uint8_t byte : data)
            text += formatText("%02X ", byte);
        return text + "\n";
    }
    case FieldType::BcdPlus:
        return decodeBcdPlus(data) + "\n";
    case FieldType::Ascii6:
        return decodeAscii6(data) + "\n";
    default:
        return untilZero(data) + "\n";
    }
}

constexpr std::array<std::string_view, 4> kTypeCaptions = {
    "(binary)      = ",
    "(BCD+)        = ",
    "(6 bit ASCII) = ",
    "(ASCII)       = ",
};

} // namespace

// A name that matches no entry gives None, which parseSource turns into kInvalidFieldInputType.
FieldType fieldTypeFromName(std::string_view name) {
    for (const TypeName& entry : kTypeNames) {
        if (equalsIgnoringCase(entry.name, name))
            return entry.type;
    }
    return FieldType::None;
}

void EncodedValue::assign(std::span<const std::uint8_t> data) {
    const std::size_t n = std::min(data.size(), bytes.size());
    std::copy_n(data.begin(), n, bytes.begin());
    length = clampedLength(n);
}

ErrorCode encodeField(FieldType type, std::string& text, EncodedValue& out, PrgError& errors) {
    // The length is reset first, so a None type, which falls to the default case, leaves an empty
    // value and returns success.
    out.length = 0;
    switch (type) {
    case FieldType::Ascii8:
        encodeAscii(text, out);
        return ErrorCode::kSuccess;
    case FieldType::Binary:
        encodeBinary(text, out);
        return ErrorCode::kSuccess;
    case FieldType::BcdPlus:
        return encodeBcdPlus(text, out, errors);
    case FieldType::Ascii6:
        encodeAscii6(text, out);
        return ErrorCode::kSuccess;
    default:
        return ErrorCode::kSuccess;
    }
}

std::string decodeField(FieldType type, std::span<const std::uint8_t> bytes) {
    switch (type) {
    case FieldType::BcdPlus:
        return decodeBcdPlus(bytes);
    case FieldType::Ascii6:
        return decodeAscii6(bytes);
    case FieldType::Binary:
    case FieldType::Ascii8:
        return untilZero(bytes);
    default:
        return {};
    }
}

namespace {

// Days from 1 January 1970 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Counting from March puts the leap day at the end of a year, so January and February belong
    // to the previous year. Check: 1 January 1970 gives year 1969, era 4, yearOfEra 369, dayOfYear
    // 306 and dayOfEra 135080, and 4 × 146097 + 135080 − 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

} // namespace

std::uint32_t fruClockMinutes(const std::tm& localTime) {
    const std::int64_t days =
        daysFromCivil(localTime.tm_year + 1900, static_cast<unsigned>(localTime.tm_mon + 1),
                      static_cast<unsigned>(localTime.tm_mday)) -
        daysFromCivil(1996, 1, 1);
    // Example: 2 January 1996 00:10 is 1 day on, so 1440 + 10 = 1450 minutes; any time before 1996
    // clamps to 0.
    const std::int64_t minutes = days * 1440 + localTime.tm_hour * 60 + localTime.tm_min;
    return minutes < 0 ? 0U : static_cast<std::uint32_t>(minutes);
}

std::array<std::uint8_t, 3> fruClockBytes(std::uint32_t minutes) {
    // Example: 1450 is 05AAh and is stored as AAh 05h 00h; bits above the 24th are dropped.
    return {static_cast<std::uint8_t>(minutes), static_cast<std::uint8_t>(minutes >> 8),
            static_cast<std::uint8_t>(minutes >> 16)};
}

std::uint8_t zeroChecksum(std::span<const std::uint8_t> bytes) {
    // Example: bytes that sum to 1F3h keep F3h and give 100h − F3h = 0Dh. A sum already 0 modulo
    // 256 gives 100h, which the cast turns into 0.
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0U);
    return static_cast<std::uint8_t>(0x100U - (sum & 0xFFU));
}

bool sumsToZero(std::span<const std::uint8_t> bytes) {
    return (std::accumulate(bytes.begin(), bytes.end(), 0U) & 0xFFU) == 0;
}

std::string fieldDisplayText(FieldType type, std::span<const std::uint8_t> data) {
    // The caption is chosen by the type's numeric value, in the enum's order: Binary, BcdPlus,
    // Ascii6, Ascii8.
    return std::string(kTypeCaptions[static_cast<std::size_t>(type)]) + fieldValueText(type, data);
}

} // namespace pellam
