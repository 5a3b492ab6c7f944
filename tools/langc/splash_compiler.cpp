/*
 * Compiles a splash source into a file of text-mode cells. compileSplash first reads settings:
 * size, screen colour, default attribute and an attribute legend. It then reads '== picture' and
 * '== attributes' sections, whose rows fill a SplashSource and are checked against the declared
 * size. buildSplashFile writes a 16-byte header and then one 4-byte cell per position, row by row.
 * Missing picture cells become blanks and unmarked attribute cells take the default attribute.
 */
#include "lang_compiler.h"
#include "source_text.h"

#include <charconv>
#include <map>

namespace langc {
namespace {

constexpr std::string_view kMagic = "*SPLASH*";
constexpr std::uint8_t kVersion = 1;
// Pictures larger than this make no sense as text cells.
constexpr int kMaxSide = 255;

// Once a '==' line leaves kSettings there is no way back, so the legend is complete before any
// attribute row is checked against it.
enum class Section { kSettings, kPicture, kAttributes };

struct SplashSource {
    int width = 0;
    int height = 0;
    std::uint8_t screenColour = 0x07;
    std::uint8_t defaultAttr = 0x07;
    // Maps each attribute-map symbol to its attribute byte.
    std::map<char, std::uint8_t> legend;
    std::vector<std::u16string> picture;
    // Views into the source text, which must outlive the SplashSource.
    std::vector<std::string_view> attributes;
};

// One or two hex digits only, so the value is at most FFh and the cast loses nothing; e.g. "1F"
// gives 1Fh.
std::optional<std::uint8_t> parseAttr(std::string_view text) {
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || text.size() > 2 || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Both numbers are trimmed and must lie from 1 to kMaxSide; e.g. "80 x 25" gives width 80 and
// height 25.
std::optional<std::string> parseSize(std::string_view text, SplashSource& splash) {
    const auto x = text.find('x');
    const auto number = [](std::string_view digits, int& out) {
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() &&
               out >= 1 && out <= kMaxSide;
    };
    if (x == std::string_view::npos || !number(trim(text.substr(0, x)), splash.width) ||
        !number(trim(text.substr(x + 1)), splash.height))
        return "'size' needs WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSide);
    return std::nullopt;
}

std::optional<std::string> parseSetting(std::string_view text, SplashSource& splash) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return "expected 'size = WxH', 'screen = AA', 'default = AA' or 'attr C = AA'";
    const auto key = trim(text.substr(0, eq));
    const auto value = trim(text.substr(eq + 1));
    if (key == "size")
        return parseSize(value, splash);
    // The value is parsed before the key is looked at, so every key other than 'size' needs a
    // valid attribute, and an unknown key with a bad value reports the attribute error.
    const auto attr = parseAttr(value);
    if (!attr)
        return "an attribute is one or two hex digits";
    if (key == "screen")
        splash.screenColour = *attr;
    else if (key == "default")
        splash.defaultAttr = *attr;
    else if (key.starts_with("attr") && trim(key.substr(4)).size() == 1)
        splash.legend[trim(key.substr(4)).front()] = *attr;
    else
        return "unknown setting '" + std::string(key) + "'";
    return std::nullopt;
}

// Rows are counted in converted characters and padded with blanks to the full width, so
// buildSplashFile can index any stored picture row by column.
std::optional<std::string> addPictureLine(std::string_view text, SplashSource& splash) {
    if (static_cast<int>(splash.picture.size()) == splash.height)
        return "the picture has more than " + std::to_string(splash.height) + " rows";
    std::string message;
    auto row = toCp437(text, false, message);
    if (!row)
        return message;
    if (static_cast<int>(row->size()) > splash.width)
        return "the picture row is wider than " + std::to_string(splash.width) + " columns";
    row->resize(splash.width, u' ');
    splash.picture.push_back(std::move(*row));
    return std::nullopt;
}

// Width is measured in bytes, and each non-blank symbol must already be in the legend, so
// buildSplashFile's legend.at finds every symbol. Rows shorter than the width stay short.
std::optional<std::string> addAttributeLine(std::string_view text, SplashSource& splash) {
    if (static_cast<int>(splash.attributes.size()) == splash.height)
        return "the attribute map has more than " + std::to_string(splash.height) + " rows";
    if (static_cast<int>(text.size()) > splash.width)
        return "the attribute row is wider than " + std::to_string(splash.width) + " columns";
    for (const char symbol : text) {
        if (symbol != ' ' && !splash.legend.contains(symbol))
            return std::string("attribute symbol '") + symbol + "' has no 'attr' line";
    }
    splash.attributes.push_back(text);
    return std::nullopt;
}

// The header is 16 bytes: magic (8), version, width and height as 16-bit values, screen colour and
// a zero word. Each cell then takes four bytes: 0, attribute, character low, character high; e.g.
// 80x25 gives 16 + 80*25*4 = 8016 bytes.
std::vector<std::uint8_t> buildSplashFile(const SplashSource& splash) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.push_back(kVersion);
    putU16(out, static_cast<std::uint16_t>(splash.width));
    putU16(out, static_cast<std::uint16_t>(splash.height));
    out.push_back(splash.screenColour);
    putU16(out, 0);
    for (int row = 0; row < splash.height; ++row) {
        for (int col = 0; col < splash.width; ++col) {
            // Rows beyond those read from the picture section come out as blanks.
            const char16_t ch =
                row < static_cast<int>(splash.picture.size()) ? splash.picture[row][col] : u' ';
            std::uint8_t attr = splash.defaultAttr;
            if (row < static_cast<int>(splash.attributes.size()) &&
                col < static_cast<int>(splash.attributes[row].size()) &&
                splash.attributes[row][col] != ' ')
                attr = splash.legend.at(splash.attributes[row][col]);
            out.push_back(0);
            out.push_back(attr);
            putU16(out, ch);
        }
    }
    return out;
}

} // namespace

CompileResult compileSplash(std::string_view source, std::string_view fileName) {
    SplashSource splash;
    auto section = Section::kSettings;
    for (const auto& line : splitLines(source)) {
        std::optional<std::string> message;
        const auto text = trim(line.text);
        // Blank and '#' lines are skipped only among the settings; inside the sections they count
        // as rows.
        if (section == Section::kSettings && (text.empty() || text.front() == '#'))
            continue;
        // Section lines may repeat and switch back and forth; rows read later continue after those
        // already stored.
        if (text == "== picture" || text == "== attributes") {
            if (splash.width == 0)
                return failure(fileName, line.number, "'size' must come before the picture");
            section = text == "== picture" ? Section::kPicture : Section::kAttributes;
            continue;
        }
        if (section == Section::kSettings)
            message = parseSetting(text, splash);
        else if (section == Section::kPicture)
            message = addPictureLine(line.text, splash);
        else
            message = addAttributeLine(line.text, splash);
        if (message)
            return failure(fileName, line.number, *message);
    }
    // A missing size also means no section was ever entered.
    if (splash.width == 0)
        return failure(fileName, 0, "no 'size' line");
    return CompileResult{buildSplashFile(splash), std::nullopt};
}

} // namespace langc
