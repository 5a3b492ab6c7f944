/*
 * Formats and scans UI strings with a small printf-like language whose conversions are checked
 * against the arguments first. parseConversion reads one conversion. uiConversions turns a format
 * into a signature of 's', 'd' and '?' letters, stopping at the first '?'. formatUiChecked
 * compares that signature with the argument types, and on any difference returns the arguments
 * joined by spaces instead. Otherwise it copies the text, pads strings itself and hands numbers to
 * snprintf. scanUi applies the same check to a narrow pattern, then reads values from the input in
 * the manner of sscanf.
 */
#include "resources/ui_format.h"

#include <cstdio>
#include <type_traits>

namespace vantrel {
namespace {

constexpr std::size_t kMaxDigits = 3;

// One parsed conversion: what follows a '%' up to its conversion letter.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char letter = 0;     // 0: the format ended or holds a character not accepted
    // Left at 0 when parsing stops before a letter is reached, either from too many digits or
    // because the format ends.
    std::size_t end = 0; // position after the conversion letter
};

template <typename Char>
std::uint32_t code(Char c) {
    return static_cast<std::make_unsigned_t<Char>>(c);
}

bool isNumberLetter(char c) {
    return std::string_view("diuxXo").find(c) != std::string_view::npos;
}

template <typename Char>
bool readDigits(std::basic_string_view<Char> text, std::size_t& i, int& value) {
    std::size_t digits = 0;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // More than three digits make the conversion invalid, as in "%1000d"; this also bounds the
        // width and precision passed to snprintf.
        if (++digits > kMaxDigits)
            return false;
        value = value * 10 + static_cast<int>(text[i] - '0');
        ++i;
    }
    return true;
}

// Parses the conversion whose '%' stands at `start`.
template <typename Char>
Conversion parseConversion(std::basic_string_view<Char> text, std::size_t start) {
    Conversion c;
    std::size_t i = start + 1;
    // Characters of 80h and above are refused before the cast to char, which would otherwise turn
    // U+0130 into the '0' flag.
    while (i < text.size() && code(text[i]) < 0x80 &&
           std::string_view("-+ #0").find(static_cast<char>(text[i])) != std::string_view::npos)
        c.flags.push_back(static_cast<char>(text[i++]));
    int width = 0;
    const std::size_t widthStart = i;
    if (!readDigits(text, i, width))
        return c;
    if (i > widthStart)
        c.width = width;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!readDigits(text, i, c.precision))
            return c;
    }
    // Up to two 'h' or 'l' letters are accepted and ignored, so "%ld" and "%hhx" parse like "%d"
    // and "%x"; numbers are always printed as long long.
    for (int n = 0; n < 2 && i < text.size() && (text[i] == 'h' || text[i] == 'l'); ++n)
        ++i;
    if (i >= text.size() || code(text[i]) >= 0x80)
        return c;
    const char letter = static_cast<char>(text[i]);
    // A '%' letter only counts right after the opening '%'. So "%%" is a literal percent, but
    // "%5%" gets letter 0 with its end set after it.
    if (letter == '%' && i == start + 1) {
        c.letter = '%';
    } else if (isNumberLetter(letter) || letter == 's') {
        c.letter = letter;
    }
    c.end = i + 1;
    return c;
}

char kindOf(char letter) {
    return letter == 's' ? 's' : isNumberLetter(letter) ? 'd' : '?';
}

std::u16string widenAscii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// A number as printf gives it; the conversion was checked, so the format
// built here holds nothing but what parseConversion accepted.
std::u16string formatNumber(const Conversion& c, std::int64_t value) {
    std::string printfFormat = "%" + c.flags;
    if (c.width >= 0)
        printfFormat += std::to_string(c.width);
    if (c.precision >= 0)
        printfFormat += "." + std::to_string(c.precision);
    printfFormat += "ll";
    printfFormat.push_back(c.letter);
    // Width and precision are at most 999, so the printed number with its sign and any 0x prefix
    // fits in 1100 bytes.
    char buffer[1100];
    if (c.letter == 'd' || c.letter == 'i')
        std::snprintf(buffer, sizeof buffer, printfFormat.c_str(), static_cast<long long>(value));
    else
        std::snprintf(buffer, sizeof buffer, printfFormat.c_str(),
                      static_cast<unsigned long long>(static_cast<std::uint32_t>(value)));
    return widenAscii(buffer);
}

std::u16string formatText(const Conversion& c, std::u16string_view value) {
    if (c.precision >= 0 && value.size() > static_cast<std::size_t>(c.precision))
        value = value.substr(0, static_cast<std::size_t>(c.precision));
    std::u16string text(value);
    // Strings are padded with spaces only: on the right with '-', otherwise on the left, and the
    // '0' flag has no effect. For example, "%-5.2s" of "abcd" gives "ab   ".
    if (c.width > 0 && text.size() < static_cast<std::size_t>(c.width)) {
        const std::u16string pad(static_cast<std::size_t>(c.width) - text.size(), u' ');
        text = c.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

std::u16string hexNumber(std::int64_t value) {
    char buffer[32];
    // For example, 255 gives "FFh" and -1 gives "FFFFFFFFh".
    std::snprintf(buffer, sizeof buffer, "%llXh",
                  static_cast<unsigned long long>(static_cast<std::uint32_t>(value)));
    return widenAscii(buffer);
}

} // namespace

std::string uiConversions(std::u16string_view format) {
    std::string kinds;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        const Conversion c = parseConversion(format, i);
        if (c.letter == '%') {
            i = c.end - 1;
            continue;
        }
        kinds.push_back(kindOf(c.letter));
        // An invalid conversion ends the signature with '?', which no argument list can match.
        if (c.letter == 0)
            break;
        i = c.end - 1;
    }
    return kinds;
}

std::u16string uiFallbackText(std::span<const UiArg> args) {
    std::u16string text;
    for (const UiArg& arg : args) {
        if (!text.empty())
            text.push_back(u' ');
        if (const auto* number = std::get_if<std::int64_t>(&arg))
            text += hexNumber(*number);
        else
            text += std::get<std::u16string_view>(arg);
    }
    return text;
}

bool formatUiChecked(std::u16string_view format, std::span<const UiArg> args, std::u16string& out) {
    std::string wanted;
    for (const UiArg& arg : args)
        wanted.push_back(std::holds_alternative<std::int64_t>(arg) ? 'd' : 's');
    // Format "%-8s: %3d" with arguments "abc" and 5 wants "sd" and gives "abc     :   5". With the
    // two arguments swapped, the result is "5h abc" and the return is false.
    if (uiConversions(format) != wanted) {
        out = uiFallbackText(args);
        return false;
    }
    out.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        const Conversion c = parseConversion(format, i);
        // The signature matched, so every conversion here is valid and ends past its letter.
        // Arguments are taken in order, and each holds the type its letter needs.
        i = c.end - 1;
        if (c.letter == '%') {
            out.push_back(u'%');
        } else if (c.letter == 's') {
            out += formatText(c, std::get<std::u16string_view>(args[next++]));
        } else {
            out += formatNumber(c, std::get<std::int64_t>(args[next++]));
        }
    }
    return true;
}

std::u16string formatUi(std::u16string_view format, std::initializer_list<UiArg> args) {
    std::u16string out;
    formatUiChecked(format, std::span(args.begin(), args.size()), out);
    return out;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void skipBlanks(std::string_view text, std::size_t& i) {
    while (i < text.size() && isBlank(text[i]))
        ++i;
}

bool scanNumber(std::string_view input, std::size_t& i, char letter, std::int64_t& value) {
    const int base = letter == 'x' || letter == 'X' ? 16 : letter == 'o' ? 8 : 10;
    bool negative = false;
    if (i < input.size() && (input[i] == '-' || input[i] == '+'))
        negative = input[i++] == '-';
    std::size_t digits = 0;
    value = 0;
    for (; i < input.size(); ++i, ++digits) {
        const char c = input[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
        if (digit >= base)
            break;
        // Once the value reaches 2^40, further digits are still consumed but no longer added,
        // which keeps the value from overflowing.
        if (value < (std::int64_t{1} << 40))
            value = value * base + digit;
    }
    if (negative)
        value = -value;
    // A bare sign counts no digits. For example, "-1F" read with 'x' gives -31.
    return digits > 0;
}

} // namespace

int scanUi(std::string_view pattern, std::string_view input, std::string_view expected,
           std::vector<UiScanned>& values) {
    values.clear();
    const std::u16string wide(pattern.begin(), pattern.end());
    if (uiConversions(wide) != expected)
        return -1;
    std::size_t in = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A blank in the pattern skips any number of blanks in the input, including none.
        if (isBlank(pattern[i])) {
            skipBlanks(input, in);
            continue;
        }
        if (pattern[i] != '%') {
            if (in >= input.size() || input[in] != pattern[i])
                break;
            ++in;
            continue;
        }
        const Conversion c = parseConversion(std::string_view(pattern), i);
        i = c.end - 1;
        if (c.letter == '%') {
            skipBlanks(input, in);
            if (in >= input.size() || input[in] != '%')
                break;
            ++in;
            continue;
        }
        skipBlanks(input, in);
        // A string is a run of non-blanks; width and precision are ignored.
        if (c.letter == 's') {
            const std::size_t start = in;
            while (in < input.size() && !isBlank(input[in]))
                ++in;
            if (in == start)
                break;
            values.emplace_back(std::string(input.substr(start, in - start)));
            continue;
        }
        std::int64_t number = 0;
        if (!scanNumber(input, in, c.letter, number))
            break;
        values.emplace_back(number);
    }
    // Returns the count of values stored before the first mismatch: pattern "%d x %s" on "12x abc"
    // matches 12, 'x' and "abc" and returns 2.
    return static_cast<int>(values.size());
}

} // namespace vantrel
