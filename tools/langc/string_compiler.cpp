/*
 * Compiles a text source of numbered string definitions into a binary string file. compileStrings
 * walks the lines, skips blank and '#' lines, and hands each remaining line to parseDefinition. It
 * converts each value with toCp437 and gathers the results in a map ordered by number. Appends
 * join the text already stored. buildStringFile then writes a count, an offset table, a length
 * table, the NUL-ended texts and a closing checksum word. Any error stops the compile and names
 * the file and line.
 */
#include "lang_compiler.h"
#include "source_text.h"

#include <charconv>
#include <map>

namespace langc {
namespace {

// Highest string number a source may use; far above what the viewer needs.
constexpr unsigned kMaxStringNumber = 9999;

// One parsed line; value is a view into the line given to parseDefinition, so it is valid only
// while that text lives.
struct Definition {
    unsigned number = 0;
    bool append = false;
    std::string_view value;
};

// "N = value" or "N += value"; none (with message) when the line is neither.
std::optional<Definition> parseDefinition(std::string_view line, std::string& message) {
    Definition def;
    // digitsEnd is 0 when the line does not start with a digit; that case fails below.
    const auto digitsEnd = line.find_first_not_of("0123456789");
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + digitsEnd, def.number);
    // Rejects a missing number, a value from_chars cannot hold in unsigned, and numbers above
    // kMaxStringNumber; "10000 = x" fails here.
    if (digitsEnd == 0 || ec != std::errc() || ptr != line.data() + digitsEnd ||
        def.number > kMaxStringNumber) {
        message = "expected a string number from 0 to " + std::to_string(kMaxStringNumber);
        return std::nullopt;
    }
    auto rest = trim(line.substr(digitsEnd));
    def.append = rest.starts_with("+=");
    if (!def.append && !rest.starts_with("=")) {
        message = "expected '=' or '+=' after the string number";
        return std::nullopt;
    }
    // "12 += x" drops two characters and "12 = x" drops one; both leave value "x" after the trim.
    rest.remove_prefix(def.append ? 2 : 1);
    def.value = trim(rest);
    // Quotes keep blanks at either end.
    if (def.value.size() >= 2 && def.value.front() == '"' && def.value.back() == '"')
        def.value = def.value.substr(1, def.value.size() - 2);
    return def;
}

std::vector<std::uint8_t> buildStringFile(const std::map<unsigned, std::u16string>& texts) {
    // The map is never empty here, because compileStrings refuses an empty one; count covers every
    // number up to the highest, gaps included.
    const unsigned count = texts.rbegin()->first + 1;
    std::vector<std::uint8_t> out;
    putU32(out, count);
    // Header is the count plus one offset and one length word per string. Each string takes
    // 2*(size+1) bytes. With strings 0 "Hi" and 2 "A", count is 3 and the offsets are 28, 34 and
    // 36; the undefined string 1 holds only its terminator.
    std::uint32_t offset = 4 + 8 * count;
    for (unsigned k = 0; k < count; ++k) {
        putU32(out, offset);
        const auto it = texts.find(k);
        offset += 2 * static_cast<std::uint32_t>((it == texts.end() ? 0 : it->second.size()) + 1);
    }
    for (unsigned k = 0; k < count; ++k) {
        const auto it = texts.find(k);
        putU32(out, static_cast<std::uint32_t>((it == texts.end() ? 0 : it->second.size()) + 1));
    }
    for (unsigned k = 0; k < count; ++k) {
        const auto it = texts.find(k);
        if (it != texts.end())
            putChars(out, it->second);
        putU16(out, 0);
    }
    // The words of the whole file must add up to 0: a last word makes it so.
    std::uint16_t sum = 0;
    // Each byte pair is read low byte first. The file length is always even, so no byte is left
    // over; a sum of 0 makes 0x10000 wrap to 0 in the cast.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2)
        sum = static_cast<std::uint16_t>(sum + (out[i] | (out[i + 1] << 8)));
    putU16(out, static_cast<std::uint16_t>(0x10000 - sum));
    return out;
}

} // namespace

CompileResult compileStrings(std::string_view source, std::string_view fileName) {
    std::map<unsigned, std::u16string> texts;
    for (const auto& line : splitLines(source)) {
        const auto text = trim(line.text);
        if (text.empty() || text.front() == '#')
            continue;
        std::string message;
        const auto def = parseDefinition(text, message);
        if (!def)
            return failure(fileName, line.number, message);
        auto value = toCp437(def->value, true, message);
        if (!value)
            return failure(fileName, line.number, message);
        const auto found = texts.find(def->number);
        // An append needs an earlier definition, and a plain definition needs none; one comparison
        // covers both errors.
        if (def->append != (found != texts.end())) {
            return failure(
                fileName, line.number,
                "string " + std::to_string(def->number) +
                    (def->append ? " is appended to before it is defined" : " is defined twice"));
        }
        if (def->append)
            found->second += *value;
        else
            texts.emplace(def->number, std::move(*value));
    }
    // Also keeps buildStringFile from reading the highest number of an empty map.
    if (texts.empty())
        return failure(fileName, 0, "no strings defined");
    return CompileResult{buildStringFile(texts), std::nullopt};
}

} // namespace langc
