// Run-log dumps of LibFunct and the display cleaning rule.
#include "console/lib_funct.h"
#include "core/text_format.h"

#include <algorithm>

namespace pellam {
namespace {

constexpr std::size_t kBytesPerLine = 16;

// Printable ASCII as itself, anything else as a dot in the character column.
char shownAs(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

} // namespace

// All or nothing: one byte outside 20h to 7Fh empties the whole text; 7Fh passes here but prints
// as a dot in a dump.
std::string cleanText(std::string_view text) {
    const bool clean = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        return byte >= 0x20 && byte <= 0x7F;
    });
    return clean ? std::string(text) : std::string();
}

// Lines of " %02X" for 16 bytes, three blanks per missing byte, three blanks
// and the bytes as characters.
void LibFunct::writeDumpLines(std::span<const std::uint8_t> bytes) {
    for (std::size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
        // The last line takes what is left: 20 bytes give a line of 16 and one of 4.
        const auto run = bytes.subspan(start, std::min(kBytesPerLine, bytes.size() - start));
        std::string line;
        for (const std::uint8_t byte : run)
            line += formatText(" %02X", byte);
        // Each missing byte is padded by three blanks so the character column lines up: 4 bytes
        // get 36 blanks.
        line.append(3 * (kBytesPerLine - run.size()), ' ');
        line += "   ";
        for (const std::uint8_t byte : run)
            line += shownAs(byte);
        line += '\n';
        writeRunLog(line);
    }
    // A blank line ends each dump.
    writeRunLog("\n");
}

void LibFunct::dump(std::string_view title, std::span<const std::uint8_t> bytes) {
    writeRunLog(title);
    writeRunLog("\n");
    writeDumpLines(bytes);
}

void LibFunct::dump(std::span<const std::uint8_t> bytes) {
    writeDumpLines(bytes);
}

void LibFunct::recordDump(std::span<const std::uint8_t, 64> record, std::string_view caption) {
    const auto zero = std::find(record.begin(), record.end(), std::uint8_t{0});
    // The text stops at the first zero byte, or takes all 64 bytes if there is none, while the hex
    // lines below always cover the whole record.
    const std::string asText(record.begin(), zero);
    writeRunLog(cleanText(caption) + "\n");
    writeRunLog(cleanText(asText) + "\n");
    writeDumpLines(record);
}

} // namespace pellam
