/*
 * Turns raw key words from the platform keyboard into normalised Key values and records input-wide
 * states. normaliseKey checks, in order: the two special words (end of piped input becomes a
 * flagged Esc, a resize becomes an empty flagged key), whole-word matches, ordinary characters,
 * and finally extended keys by scan code. KeyReader::read refreshes the screen, reads one word,
 * normalises it and sets the end-of-input and resize flags that its callers poll.
 */
#include "screen/keys.h"

#include <array>

namespace vantrel::screen {
namespace {

struct WordKey {
    platform::KeyWord word;
    Key key;
};

// Keys recognised by their whole key word (scan code and character).
constexpr std::array kWordKeys{
    WordKey{0x011B, keyOf(KeyCode::kEsc)},
    WordKey{0x0F09, charKey(kCharTab)},
    WordKey{0x1C0D, charKey(kCharEnter)},
};

struct ScanKey {
    std::uint8_t scan;
    KeyCode code;
};

// Extended keys (character 00h or E0h) by scan code.
constexpr std::array kScanKeys{
    ScanKey{0x48, KeyCode::kUp},       ScanKey{0x50, KeyCode::kDown},
    ScanKey{0x4D, KeyCode::kRight},    ScanKey{0x4B, KeyCode::kLeft},
    ScanKey{0x47, KeyCode::kHome},     ScanKey{0x4F, KeyCode::kEnd},
    ScanKey{0x52, KeyCode::kInsert},   ScanKey{0x53, KeyCode::kDelete},
    ScanKey{0x49, KeyCode::kPageUp},   ScanKey{0x51, KeyCode::kPageDown},
    ScanKey{0x3B, KeyCode::kF1},       ScanKey{0x3C, KeyCode::kF2},
    ScanKey{0x3D, KeyCode::kF3},       ScanKey{0x3E, KeyCode::kF4},
    ScanKey{0x3F, KeyCode::kF5},       ScanKey{0x40, KeyCode::kF6},
    ScanKey{0x41, KeyCode::kF7},       ScanKey{0x42, KeyCode::kF8},
    ScanKey{0x43, KeyCode::kF9},       ScanKey{0x44, KeyCode::kF10},
    ScanKey{0x77, KeyCode::kCtrlHome}, ScanKey{0x75, KeyCode::kCtrlEnd},
};

} // namespace

Key normaliseKey(platform::KeyWord word) {
    if (word == platform::kEndOfInput) {
        return Key{KeyCode::kEsc, 0, true, false};
    }
    if (word == platform::kScreenResized) {
        return Key{KeyCode::kNone, 0, false, true};
    }
    // Only these exact words map here; other words with the same character fall through to the
    // character path below.
    for (const auto& entry : kWordKeys) {
        if (entry.word == word) {
            return entry.key;
        }
    }
    const auto ch = static_cast<std::uint8_t>(word & 0xFF);
    const auto scan = static_cast<std::uint8_t>(word >> 8);
    // Any character other than 00h or E0h wins regardless of its scan code; only those two mark an
    // extended key looked up in kScanKeys.
    if (ch != 0x00 && ch != 0xE0) {
        return charKey(ch);
    }
    for (const auto& entry : kScanKeys) {
        if (entry.scan == scan) {
            return keyOf(entry.code);
        }
    }
    // An unknown extended key gives an empty key, which isNothing() reports.
    return Key{};
}

Key KeyReader::read() {
    screen_.refresh();
    const Key key = normaliseKey(keyboard_.readKey());
    if (key.endOfInput) {
        // Never cleared in this class, so it stays set once the input has ended.
        ended_ = true;
    }
    if (key.resized) {
        resized_ = true;
    }
    return key;
}

} // namespace vantrel::screen
