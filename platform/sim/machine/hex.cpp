/*
 * Converts bytes and numbers to upper-case hex text and parses such text back. Both parsers share
 * digitValue, which accepts either letter case and returns -1 for any other character. On failure
 * they return false and leave out unchanged.
 */
#include "sim/machine/hex.h"

namespace sim {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string toHex(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::string hexNumber(std::uint32_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        // Fills from the right, so extra width gives leading zeros and too little width drops high
        // digits: hexNumber(0x157, 2) gives "57".
        text[static_cast<std::size_t>(i)] = kDigits[value & 0x0F];
        value >>= 4;
    }
    return text;
}

bool parseHex(std::string_view text, Bytes& out) {
    Bytes bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        // Blanks are skipped only between pairs; a blank inside a pair reaches digitValue and
        // fails.
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A lone trailing digit, as in "A1 B", fails here.
        if (i + 1 >= text.size()) {
            return false;
        }
        int high = digitValue(text[i]);
        int low = digitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        i += 2;
    }
    // Parsing goes into a local buffer so that out is replaced only on success.
    out = std::move(bytes);
    return true;
}

bool parseHexNumber(std::string_view text, int maxDigits, std::uint32_t& out) {
    // Only one trailing h is removed, before the length check, so "FFh" passes with maxDigits 2.
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > static_cast<std::size_t>(maxDigits)) {
        return false;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        int d = digitValue(c);
        if (d < 0) {
            return false;
        }
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    out = value;
    return true;
}

} // namespace sim
