/*
 * Converts hex digit text into numbers: one digit, one byte, a right-aligned span of bytes with
 * the most significant byte first, or a 16-bit word. Each function rejects any character that is
 * not a hex digit, so prefixes and signs fail. Digit values come from hexDigitValue, which every
 * other function uses.
 */
#include "input/hex_parse.h"

#include <algorithm>

namespace pellam {

std::optional<std::uint8_t> hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

ErrorCode hexByte(std::string_view text, std::uint8_t& out) {
    out = 0;
    // Empty text, or text of three or more characters, fails with out already set to 0.
    if (text.empty() || text.size() > 2)
        return ErrorCode::kAlreadyReported;
    std::uint8_t value = 0;
    for (const char c : text) {
        const auto digit = hexDigitValue(c);
        if (!digit)
            return ErrorCode::kAlreadyReported;
        value = static_cast<std::uint8_t>(value << 4 | *digit);
    }
    out = value;
    return ErrorCode::kSuccess;
}

ErrorCode hexBytes(std::string_view text, std::span<std::uint8_t> out) {
    // Length and digits are both checked before out is touched, so out is unchanged on failure.
    if (out.empty() || text.empty() || text.size() > 2 * out.size())
        return ErrorCode::kInvalidHexLength;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c); }))
        return ErrorCode::kInvalidHexLength;
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    // Fill from the last digit backwards: two digits a byte, the odd first
    // digit alone in the highest byte it reaches.
    std::size_t byteIndex = out.size();
    // Example: "ABC" with n = 2. The first pass takes "BC" into out[1] = BCh, the second takes "A"
    // into out[0] = 0Ah, giving 0Ah BCh.
    for (std::size_t end = text.size(); end > 0;) {
        const std::size_t begin = end >= 2 ? end - 2 : 0;
        std::uint8_t value = 0;
        for (std::size_t i = begin; i < end; ++i)
            value = static_cast<std::uint8_t>(value << 4 | *hexDigitValue(text[i]));
        out[--byteIndex] = value;
        end = begin;
    }
    return ErrorCode::kSuccess;
}

std::optional<std::uint16_t> parseHexWord(std::string_view text) {
    // At most four digits are accepted, so the value never exceeds FFFFh. Empty text skips the
    // loop and gives 0.
    if (text.size() > 4)
        return std::nullopt;
    std::uint16_t value = 0;
    for (const char c : text) {
        const auto digit = hexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = static_cast<std::uint16_t>(value << 4 | *digit);
    }
    return value;
}

} // namespace pellam
