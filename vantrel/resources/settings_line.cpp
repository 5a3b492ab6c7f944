/*
 * Classifies one line of a settings file as comment, empty, section, key or malformed, and returns
 * its pieces as owned strings. Both entry points reject lines longer than kSettingsLineMax first.
 * parseSettingsLine cuts the text at the first ';' before looking at it. parseSectionLine hands
 * the whole line to the same section parser, so a ';' after the ']' of the first section line is
 * ignored there.
 */
#include "resources/settings_line.h"

#include <algorithm>
#include <cctype>

namespace vantrel {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// Only spaces and tabs are skipped; text made of nothing else gives an empty view.
std::string_view skipBlanks(std::string_view text) {
    const auto start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

std::string_view trimEnd(std::string_view text, std::string_view set) {
    const auto end = text.find_last_not_of(set);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

SettingsLine malformed() {
    return SettingsLine{SettingsLine::Kind::Malformed, {}, {}, {}};
}

// `text` starts with "[".
SettingsLine sectionFrom(std::string_view text) {
    const auto close = text.find(']');
    if (close == std::string_view::npos)
        return malformed();
    // The name runs from after '[' to the first ']' and anything after that ']' is dropped, so
    // "[Colors ]" gives header "[Colors ]" and name "Colors".
    const std::string_view name = text.substr(1, close - 1);
    if (name.find(';') != std::string_view::npos)
        return malformed();
    SettingsLine line;
    line.kind = SettingsLine::Kind::Section;
    line.name = trimEnd(name, " \t\r\n");
    line.header = text.substr(0, close + 1);
    return line;
}

SettingsLine keyFrom(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return malformed();
    const std::string_view key = trimEnd(text.substr(0, equals), kWhiteSpace);
    if (key.empty())
        return malformed();
    SettingsLine line;
    line.kind = SettingsLine::Kind::Key;
    line.name = key;
    // For "Width = 80 \r" the key is "Width" and the value is "80": blanks after '=' are skipped
    // and all trailing white space is cut.
    line.value = trimEnd(skipBlanks(text.substr(equals + 1)), kWhiteSpace);
    return line;
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool isSectionLine(std::string_view line) {
    return skipBlanks(line).starts_with('[');
}

SettingsLine parseSectionLine(std::string_view line) {
    if (line.size() > kSettingsLineMax)
        return malformed();
    return sectionFrom(skipBlanks(line));
}

SettingsLine parseSettingsLine(std::string_view line) {
    if (line.size() > kSettingsLineMax)
        return malformed();
    // Only a ';' in the very first column makes a comment line; "  ; x" is cut to blanks below and
    // comes out Empty.
    if (line.starts_with(';'))
        return SettingsLine{SettingsLine::Kind::Comment, {}, {}, {}};
    std::string_view text = skipBlanks(line.substr(0, line.find(';')));
    // A lone CR or other trailing white space makes no key.
    if (trimEnd(text, kWhiteSpace).empty())
        return SettingsLine{};
    if (text.starts_with('['))
        return sectionFrom(text);
    return keyFrom(text);
}

} // namespace vantrel
