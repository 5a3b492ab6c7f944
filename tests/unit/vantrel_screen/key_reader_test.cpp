/*
 * Checks how raw BIOS key words become Key values and how KeyReader wraps a keyboard. A table test
 * runs normaliseKey word by word. A second test checks that the end-of-input word becomes Esc
 * carrying the endOfInput flag. The last drives KeyReader over a ScriptedKeyboard and a FakeScreen
 * to show that the screen is refreshed before each read and that the end of the script is
 * remembered.
 */
#include "fakes.h"
#include "screen/keys.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

// One table row: the raw key word and the Key that normaliseKey must return for it.
struct KeyCase {
    platform::KeyWord word;
    Key expected;
};

TEST(NormaliseKey, MapsKeyWordsToCodesAndCharacters) {
    const KeyCase cases[] = {
        // Extended keys by scan code, with character 00h or E0h.
        {0x4800, keyOf(KeyCode::kUp)},
        {0x48E0, keyOf(KeyCode::kUp)},
        {0x50E0, keyOf(KeyCode::kDown)},
        {0x4DE0, keyOf(KeyCode::kRight)},
        {0x4BE0, keyOf(KeyCode::kLeft)},
        {0x4700, keyOf(KeyCode::kHome)},
        {0x4F00, keyOf(KeyCode::kEnd)},
        {0x5200, keyOf(KeyCode::kInsert)},
        {0x53E0, keyOf(KeyCode::kDelete)},
        {0x4900, keyOf(KeyCode::kPageUp)},
        {0x5100, keyOf(KeyCode::kPageDown)},
        {0x3B00, keyOf(KeyCode::kF1)},
        {0x3F00, keyOf(KeyCode::kF5)},
        {0x4300, keyOf(KeyCode::kF9)},
        {0x4400, keyOf(KeyCode::kF10)},
        // Esc, Tab and Enter by their whole key words.
        {0x011B, keyOf(KeyCode::kEsc)},
        {0x0F09, charKey(kCharTab)},
        {0x1C0D, charKey(kCharEnter)},
        // Characters, whatever the scan code.
        {0x0E08, charKey(kCharBackspace)},
        {0x1E61, charKey('a')},
        {0x3920, charKey(' ')},
        {0x0085, charKey(0x85)},
        // Special keys without a code (F11, Shift-Tab, unknown scan codes).
        {0x8500, Key{}},
        {0x0F00, Key{}},
        {0x0000, Key{}},
        {0x01E0, Key{}},
    };
    for (const KeyCase& c : cases) {
        // The trace prints the word in hex, so a failing row names its key word.
        SCOPED_TRACE(testing::Message() << std::hex << "key word " << c.word);
        EXPECT_EQ(normaliseKey(c.word), c.expected);
    }
}

TEST(NormaliseKey, EndOfInputIsEscMarkedAsEnd) {
    const Key key = normaliseKey(platform::kEndOfInput);
    EXPECT_TRUE(key.is(KeyCode::kEsc));
    EXPECT_TRUE(key.endOfInput);
    // A pressed Esc must not carry the end flag, so callers can tell it apart from the end of
    // piped input.
    EXPECT_FALSE(normaliseKey(0x011B).endOfInput);
}

TEST(KeyReader, RefreshesBeforeEachReadAndNotesTheEnd) {
    FakeScreen screen;
    // The script holds one key, so the second read runs past it and the keyboard reports end of
    // input.
    ScriptedKeyboard keyboard({kw::kDown});
    KeyReader keys(keyboard, screen);
    EXPECT_TRUE(keys.read().is(KeyCode::kDown));
    // One refresh per read shows that KeyReader refreshes the screen before waiting, so what the
    // loop drew is visible.
    EXPECT_EQ(screen.refreshes, 1);
    EXPECT_FALSE(keys.atEndOfInput());
    EXPECT_TRUE(keys.read().endOfInput);
    // The flag turns true only after the read that met the end, not before it.
    EXPECT_TRUE(keys.atEndOfInput());
    EXPECT_EQ(screen.refreshes, 2);
}

} // namespace
} // namespace vantrel::screen::test
