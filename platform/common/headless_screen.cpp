/*
 * Holds the text screen in a ScreenBuffer with no terminal behind it. setMode chooses a mode as if
 * the terminal were 80 x 50 and resets the buffer. text and attributeMap render the buffer, and
 * dump puts a size and cursor line in front of both. refresh writes that dump to the optional file
 * through a temporary and a rename.
 */
#include "common/headless_screen.h"

#include "common/cp437.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace common {
namespace {

constexpr std::string_view kSymbols =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kTooManySymbols = '#';

// "%02X" of the low eight bits is always two hex digits, which the three-char array holds with its
// terminator.
std::string hexByte(unsigned value) {
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02X", value & 0xFF);
    return text.data();
}

} // namespace

bool HeadlessScreen::setMode(int columns, int rows) {
    auto mode = chooseTextMode(columns, rows, {80, 50});
    if (!mode)
        return false;
    buffer_.reset(*mode);
    return true;
}

void HeadlessScreen::setCursorPosition(int column, int row) {
    buffer_.cursorColumn = column;
    buffer_.cursorRow = row;
}

std::string HeadlessScreen::text() const {
    std::string out;
    auto size = buffer_.size();
    for (int row = 0; row < size.rows; ++row) {
        std::string line;
        for (int column = 0; column < size.columns; ++column)
            line.push_back(static_cast<char>(buffer_.cellAt(column, row).ch));
        // A row of blanks gives npos, and npos + 1 wraps to 0, so the whole row is erased and only
        // "\n" remains.
        line.erase(line.find_last_not_of(' ') + 1);
        // Trimming runs on the CP437 bytes before conversion, so only byte 20h counts as a blank.
        out += cp437ToUtf8(line) + "\n";
    }
    return out;
}

std::string HeadlessScreen::attributeMap() const {
    auto size = buffer_.size();
    std::array<bool, 256> used{};
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column)
            used[buffer_.cellAt(column, row).attr] = true;
    }
    std::array<char, 256> symbol{};
    std::string out = "attributes";
    std::size_t next = 0;
    // Symbols go out in ascending attribute value: a screen using only 07h and 1Fh gets
    // "attributes 0=07 1=1F". From the 63rd attribute on, all of them share '#'.
    for (unsigned attr = 0; attr < used.size(); ++attr) {
        if (!used[attr])
            continue;
        symbol[attr] = next < kSymbols.size() ? kSymbols[next] : kTooManySymbols;
        ++next;
        out += std::string(" ") + symbol[attr] + "=" + hexByte(attr);
    }
    out += "\n";
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column)
            out.push_back(symbol[buffer_.cellAt(column, row).attr]);
        out += "\n";
    }
    return out;
}

std::string HeadlessScreen::dump() const {
    auto size = buffer_.size();
    std::string head = "screen " + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                       " cursor " + std::to_string(buffer_.cursorColumn) + "," +
                       std::to_string(buffer_.cursorRow) +
                       (buffer_.cursorVisible() ? " shown\n" : " hidden\n");
    return head + text() + attributeMap();
}

void HeadlessScreen::refresh() {
    if (!dumpFile_)
        return;
    // Written beside the file and renamed over it, so a reader never sees
    // half a screen.
    std::string temporary = *dumpFile_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << dump();
        // On a failed write, the old dump file stays as it was.
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), dumpFile_->c_str());
}

} // namespace common
