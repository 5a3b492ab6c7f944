#include "common/key_mapper.h"

#include "common/cp437.h"

#include <array>
#include <string_view>

namespace common {
namespace {

using platform::KeyWord;

constexpr std::uint8_t kEsc = 0x1B;
constexpr KeyWord kEscKey = 0x011B;
constexpr KeyWord kEnterKey = 0x1C0D;
constexpr KeyWord kBackspaceKey = 0x0E08;

// Rows of the US keyboard: the characters and the scan code of the first.
struct KeyRow {
    std::string_view chars;
    std::uint8_t firstScan;
};
constexpr std::array<KeyRow, 9> kRows = {{
    {"1234567890-=", 0x02},
    {"!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", 0x10},
    {"QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", 0x1E},
    {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B},
    {"|ZXCVBNM<>?", 0x2B},
    {" ", 0x39},
}};

constexpr std::array<std::uint8_t, 128> makeScanTable() {
    std::array<std::uint8_t, 128> table{};
    for (const auto& row : kRows) {
        for (std::size_t i = 0; i < row.chars.size(); ++i)
            table[static_cast<std::uint8_t>(row.chars[i])] =
                static_cast<std::uint8_t>(row.firstScan + i);
    }
    // Control characters: the scan code of the key held with Ctrl.
    for (int ch = 1; ch <= 26; ++ch)
        table[ch] = table['a' + ch - 1];
    table[0x00] = 0x03; // Ctrl-2
    table[0x08] = 0x0E; // Backspace
    table[0x09] = 0x0F; // Tab
    table[0x0D] = 0x1C; // Enter
    table[0x1B] = 0x01; // Esc
    table[0x1C] = 0x2B; // Ctrl-backslash
    table[0x1D] = 0x1B; // Ctrl-]
    table[0x1E] = 0x07; // Ctrl-6
    table[0x1F] = 0x0C; // Ctrl-minus
    table[0x7F] = 0x0E; // the Backspace key of most terminals
    return table;
}
constexpr auto kScan = makeScanTable();

constexpr KeyWord grey(std::uint8_t scan) {
    return static_cast<KeyWord>(scan << 8 | 0xE0);
}
constexpr KeyWord function(std::uint8_t scan) {
    return static_cast<KeyWord>(scan << 8);
}

// Sequences ending in a letter: ESC [ x and ESC O x (modifiers ignored but
// Ctrl on Home and End).
struct FinalKey {
    char final;
    KeyWord key;
};
constexpr std::array<FinalKey, 10> kFinals = {{
    {'A', grey(0x48)},
    {'B', grey(0x50)},
    {'C', grey(0x4D)},
    {'D', grey(0x4B)},
    {'H', grey(0x47)},
    {'F', grey(0x4F)},
    {'P', function(0x3B)},
    {'Q', function(0x3C)},
    {'R', function(0x3D)},
    {'S', function(0x3E)},
}};

// Sequences ESC [ n ~.
struct TildeKey {
    int number;
    KeyWord key;
};
constexpr std::array<TildeKey, 20> kTildes = {{
    {1, grey(0x47)},      {2, grey(0x52)},      {3, grey(0x53)},      {4, grey(0x4F)},
    {5, grey(0x49)},      {6, grey(0x51)},      {7, grey(0x47)},      {8, grey(0x4F)},
    {11, function(0x3B)}, {12, function(0x3C)}, {13, function(0x3D)}, {14, function(0x3E)},
    {15, function(0x3F)}, {17, function(0x40)}, {18, function(0x41)}, {19, function(0x42)},
    {20, function(0x43)}, {21, function(0x44)}, {23, function(0x85)}, {24, function(0x86)},
}};

// The Linux console's F1-F5: ESC [ [ A..E.
constexpr std::array<KeyWord, 5> kConsoleF = {function(0x3B), function(0x3C), function(0x3D),
                                              function(0x3E), function(0x3F)};

std::optional<KeyWord> finalKey(char final) {
    for (const auto& entry : kFinals) {
        if (entry.final == final)
            return entry.key;
    }
    return std::nullopt;
}

// Home and End held with Ctrl (modifier parameter 5): their own key words,
// as a PC keyboard gives them.
constexpr int kCtrlModifier = 5;
std::optional<KeyWord> withCtrl(std::optional<KeyWord> key) {
    if (key == grey(0x47))
        return grey(0x77);
    if (key == grey(0x4F))
        return grey(0x75);
    return key;
}

std::optional<KeyWord> tildeKey(int number) {
    for (const auto& entry : kTildes) {
        if (entry.number == number)
            return entry.key;
    }
    return std::nullopt;
}

using Step = KeyMapper::Step;

// ESC [ parameters final. None when the sequence is not complete yet.
std::optional<Step> controlSequence(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && bytes[2] == '[') { // Linux console F-keys
        if (bytes.size() < 4)
            return std::nullopt;
        unsigned index = bytes[3] - 'A';
        return Step{index < kConsoleF.size() ? std::optional(kConsoleF[index]) : std::nullopt, 4};
    }
    int number = 0;
    int modifier = 0;
    bool firstParameter = true;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        std::uint8_t b = bytes[i];
        if (b >= '0' && b <= '9' && firstParameter)
            number = number * 10 + (b - '0');
        else if (b >= '0' && b <= '9' && modifier < 100)
            modifier = modifier * 10 + (b - '0');
        else if (b == ';')
            firstParameter = false;
        if (b >= 0x40 && b <= 0x7E) {
            auto key = b == '~' ? tildeKey(number) : finalKey(static_cast<char>(b));
            if (modifier == kCtrlModifier)
                key = withCtrl(key);
            return Step{key, i + 1};
        }
        if (b < 0x20 || b > 0x3F) // not a parameter byte: a broken sequence
            return Step{std::nullopt, i};
        if (i > 16)
            return Step{std::nullopt, i + 1};
    }
    return std::nullopt;
}

// A character above 7Fh: UTF-8 from a terminal shown as its CP437 byte.
std::optional<Step> highCharacter(std::span<const std::uint8_t> bytes, bool moreMayFollow) {
    std::uint8_t lead = bytes[0];
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size())
            return moreMayFollow ? std::nullopt : std::optional(Step{std::nullopt, i});
        if ((bytes[i] & 0xC0) != 0x80) // not UTF-8: take the byte as CP437
            return Step{lead, 1};
        cp = cp << 6 | (bytes[i] & 0x3F);
    }
    if (length == 1)
        return Step{lead, 1};
    auto ch = unicodeToCp437(cp);
    return Step{ch ? std::optional<KeyWord>(*ch) : std::nullopt, length};
}

} // namespace

std::optional<KeyWord> asciiKey(std::uint8_t ch) {
    if (ch >= 0x80 || (kScan[ch] == 0 && ch != 0))
        return std::nullopt;
    if (ch == 0x7F)
        return kBackspaceKey;
    if (ch == 0x00)
        return static_cast<KeyWord>(kScan[0] << 8);
    return static_cast<KeyWord>(kScan[ch] << 8 | ch);
}

std::optional<Step> KeyMapper::next(std::span<const std::uint8_t> bytes, bool moreMayFollow) {
    if (bytes.empty())
        return std::nullopt;
    auto step = mapOne(bytes, moreMayFollow);
    if (!step && !moreMayFollow) // a sequence cut short by the end of input
        return Step{bytes[0] == kEsc ? std::optional(kEscKey) : std::nullopt, 1};
    return step;
}

std::optional<Step> KeyMapper::mapOne(std::span<const std::uint8_t> bytes, bool moreMayFollow) {
    std::uint8_t first = bytes[0];
    bool afterCr = afterCr_;
    afterCr_ = false;
    if (first == '\n' && afterCr)
        return Step{std::nullopt, 1};
    if (first == '\r' || first == '\n') {
        afterCr_ = first == '\r';
        return Step{kEnterKey, 1};
    }
    if (first >= 0x80)
        return highCharacter(bytes, moreMayFollow);
    if (first != kEsc)
        return Step{asciiKey(first), 1};
    if (bytes.size() == 1)
        return moreMayFollow ? std::nullopt : std::optional(Step{kEscKey, 1});
    if (bytes[1] == '[')
        return controlSequence(bytes);
    if (bytes[1] == 'O') {
        if (bytes.size() < 3)
            return moreMayFollow ? std::nullopt : std::optional(Step{kEscKey, 1});
        return Step{finalKey(static_cast<char>(bytes[2])), 3};
    }
    return Step{kEscKey, 1}; // Esc, then the next byte on its own
}

} // namespace common
