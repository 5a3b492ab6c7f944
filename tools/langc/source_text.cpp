/*
 * Provides the text handling the langc compilers share: splitting a source into numbered lines,
 * trimming blanks and tabs, and converting UTF-8 to 16-bit code page 437 characters. It also
 * supplies little-endian output writers and error results. toCp437 walks its input one character
 * at a time, handing backslash escapes to readEscape when escapes are on and everything else to
 * decodeUtf8. It stops with a message at the first problem.
 */
#include "source_text.h"

#include "common/cp437.h"

#include <array>
#include <cstdio>

namespace langc {
namespace {

// Decodes one UTF-8 sequence at `pos`; none for a malformed one.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
    // The lead byte gives the count of continuation bytes and its own payload bits; e.g. C3h A9h
    // gives 3 from the lead and 29h from the next byte, and (3 << 6) | 29h = E9h. Stray
    // continuation bytes and leads from F8h up are rejected, and pos advances only on success.
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // pos + extra must be a valid index, so a sequence cut off by the end of the text is rejected
    // before any byte past it is read.
    if (pos + extra >= text.size())
        return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, values above 10FFFFh and surrogate halves are rejected; e.g. C0h 80h decodes
    // to 0, which is below 80h.
    static constexpr std::array<char32_t, 4> kSmallest{0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    pos += extra + 1;
    return cp;
}

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// Reads the escape at `pos` (just after the backslash).
std::optional<char16_t> readEscape(std::string_view text, std::size_t& pos, std::string& message) {
    if (pos >= text.size()) {
        message = "backslash at the end of the text";
        return std::nullopt;
    }
    const char c = text[pos++];
    switch (c) {
    case 'n':
        return u'\n';
    case 't':
        return u'\t';
    case '\\':
    case '"':
        return static_cast<char16_t>(c);
    case 'x': {
        const auto high = pos < text.size() ? hexDigit(text[pos]) : std::nullopt;
        const auto low = pos + 1 < text.size() ? hexDigit(text[pos + 1]) : std::nullopt;
        if (!high || !low || (*high == 0 && *low == 0)) {
            message = "\\x needs two hex digits naming a character from 01 to FF";
            return std::nullopt;
        }
        pos += 2;
        return static_cast<char16_t>(*high * 16 + *low);
    }
    default:
        message = std::string("unknown escape \\") + c;
        return std::nullopt;
    }
}

// At least four hex digits, e.g. U+0009.
std::string codePointName(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

} // namespace

std::vector<SourceLine> splitLines(std::string_view source) {
    std::vector<SourceLine> lines;
    int number = 1;
    while (!source.empty()) {
        const auto end = source.find('\n');
        auto line = source.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back({number++, line});
        if (end == std::string_view::npos)
            break;
        source.remove_prefix(end + 1);
    }
    return lines;
}

// Only blanks and tabs are trimmed; a text made only of them gives an empty view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<std::u16string> toCp437(std::string_view utf8, bool escapes, std::string& message) {
    std::u16string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (escapes && utf8[pos] == '\\') {
            ++pos;
            const auto ch = readEscape(utf8, pos, message);
            if (!ch)
                return std::nullopt;
            out.push_back(*ch);
            continue;
        }
        const auto cp = decodeUtf8(utf8, pos);
        if (!cp) {
            message = "malformed UTF-8";
            return std::nullopt;
        }
        // Raw characters below 20h and 7Fh are refused; they can get into the output only through
        // escapes, and only when escapes are on.
        if (*cp < 0x20 || *cp == 0x7F) {
            message = "control character " + codePointName(*cp) + " (write it as an escape)";
            return std::nullopt;
        }
        const auto byte = common::unicodeToCp437(*cp);
        if (!byte) {
            message = "character " + codePointName(*cp) + " has no code page 437 form";
            return std::nullopt;
        }
        out.push_back(*byte);
    }
    return out;
}

// Writes the low byte first; putU32 writes the low word first, so 12345678h becomes 78 56 34 12.
void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16(out, static_cast<std::uint16_t>(value >> 16));
}

void putChars(std::vector<std::uint8_t>& out, std::u16string_view text) {
    for (const char16_t ch : text)
        putU16(out, ch);
}

// Overwrites four bytes already in `out`, so the vector must already reach past at + 3.
void patchU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

CompileResult failure(std::string_view file, int line, std::string message) {
    CompileResult result;
    result.error = CompileError{std::string(file), line, std::move(message)};
    return result;
}

// A line of 0 leaves the line number out of the text.
std::string CompileError::text() const {
    if (line == 0)
        return file + ": " + message;
    return file + ":" + std::to_string(line) + ": " + message;
}

} // namespace langc
