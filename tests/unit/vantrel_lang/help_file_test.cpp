/*
 * Compiles help sources with langc::compileHelp and checks that parseHelpFile and loadHelpFile
 * read them back: topic keys, titles and texts, the listed count, and refusal of damaged bytes.
 * putLe32 and le32 patch and read 32-bit little-endian fields in the compiled bytes, so tests can
 * damage chosen offsets. wrapHelpText is checked on its own against widened text.
 */
#include "lang_compiler.h"
#include "memory_dos.h"
#include "resources/help_file.h"
#include "resources/string_file.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// A topic without "#n" takes the key after the previous one, so "First topic" is 1 and "Eighth"
// follows "#7" as 8. The non-ASCII line checks character conversion, and its expected text is
// written as escaped single bytes.
constexpr char kSource[] = "title = Viewer Help\n"
                           "== First topic\n"
                           "One paragraph\n"
                           "over two lines.\n"
                           "\n"
                           "  kept   as is\n"
                           "Ünïcödé → ok\n"
                           "== #7 Seventh\n"
                           "Text seven.\n"
                           "\n\n"
                           "== Eighth\n"
                           "Text eight.\n";

Bytes compileHelp(std::string_view source) {
    const auto result = langc::compileHelp(source, "help.src");
    // On failure the compiler's error text is printed, and whatever bytes the result holds are
    // still returned.
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->text() : "");
    return result.bytes;
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The top byte is widened to uint32 before shifting by 24, so a byte of 0x80 or more is not
// shifted into the sign bit of a promoted int.
std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(HelpFile, CompiledTopicsLoadWithTheirKeysTitlesAndTexts) {
    MemoryDos dos;
    dos.files["vivurir.hlp"] = compileHelp(kSource);
    HelpFile help;
    ASSERT_TRUE(loadHelpFile(dos, "vivurir.hlp", help));
    EXPECT_EQ(narrowText(help.title), "Viewer Help");
    // No "listed =" line is given, so the listed count equals the three topics.
    EXPECT_EQ(help.listed, 3u);
    ASSERT_EQ(help.topics.size(), 3u);

    struct Expected {
        std::uint32_t key;
        const char* title;
        const char* text;
    };
    const Expected expected[] = {
        {1, "First topic",
         "One paragraph over two lines.\n\n  kept   as is\n\x9A"
         "n\x8B"
         "c\x94"
         "d\x82 \x1A ok"},
        {7, "Seventh", "Text seven."},
        {8, "Eighth", "Text eight."},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.title);
        const auto* topic = help.find(e.key);
        ASSERT_NE(topic, nullptr);
        EXPECT_EQ(narrowText(topic->title), e.title);
        EXPECT_EQ(narrowText(topic->text), e.text);
    }
    EXPECT_EQ(help.find(2), nullptr);
}

TEST(HelpFile, ListedTopicsNeedEveryKeyFromOne) {
    HelpFile help;
    ASSERT_TRUE(parseHelpFile(compileHelp("title = T\n== A\n== B\n== C\n"), help));
    // listedTopics succeeds only when every key from 1 to listed exists, and returns the topics in
    // key order.
    const auto listed = help.listedTopics();
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ(narrowText((*listed)[2]->title), "C");

    ASSERT_TRUE(parseHelpFile(compileHelp("title = T\nlisted = 4\n== A\n== B\n== C\n"), help));
    EXPECT_FALSE(help.listedTopics().has_value()) << "key 4 is missing";

    ASSERT_TRUE(parseHelpFile(compileHelp(kSource), help));
    EXPECT_FALSE(help.listedTopics().has_value()) << "keys 1, 7, 8: key 2 is missing";

    // A listed count of zero needs no keys, so the result is present but empty.
    ASSERT_TRUE(parseHelpFile(compileHelp("title = T\nlisted = 0\n== A\n"), help));
    ASSERT_TRUE(help.listedTopics().has_value());
    EXPECT_TRUE(help.listedTopics()->empty());
}

TEST(HelpFile, IndexTitleEndsAtALineFeedThatStaysInIt) {
    auto bytes = compileHelp("title = AB\n== A\n");
    const std::size_t index = le32(bytes, 264);
    // "AB\0" then the count: make it "A\n" + count, the B becomes the line feed.
    bytes[index + 2] = '\n';
    bytes[index + 3] = 0;
    HelpFile help;
    // The value now starts right after the line feed: 00 00 from the old
    // terminator and the low half of the old count.
    ASSERT_TRUE(parseHelpFile(bytes, help));
    EXPECT_EQ(narrowText(help.title), "A\n");
    // The four bytes after the line feed are 00 00 01 00, which read little-endian give
    // 0x00010000: the old count of 1 shifted up two bytes.
    EXPECT_EQ(help.listed, 0x00010000u);
}

TEST(HelpFile, DamagedFilesAreRefused) {
    const auto good = compileHelp("title = T\n== A\ntext\n== B\nmore\n");
    const std::size_t topics = le32(good, 272);
    struct Case {
        const char* what;
        std::size_t field;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"no index entries", 260, 0},
        {"index beyond the end", 264, 0x7FFFFFF0},
        {"more topics than the file holds", 268, 1000},
        {"topic table beyond the end", 272, 0xFFFFFF00},
        {"topic text beyond the end", topics + 144 + 136, 0x00FFFFFF},
        {"topic text too long", topics + 140, 0x00100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        putLe32(bad, c.field, c.value);
        HelpFile help;
        EXPECT_FALSE(parseHelpFile(bad, help));
        EXPECT_TRUE(help.topics.empty());
    }
    HelpFile help;
    // 200 bytes end before the header fields the cases above patch, so the cut file is refused.
    EXPECT_FALSE(parseHelpFile(Bytes(good.begin(), good.begin() + 200), help));
    MemoryDos dos;
    // loadHelpFile fails for a name the MemoryDos does not hold.
    EXPECT_FALSE(loadHelpFile(dos, "missing.hlp", help));
}

TEST(HelpFile, WrappingBreaksAtTheLastBlankThatFits) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // Lines break at the last blank that fits. A word longer than the width is cut at the width
    // ("abcdefghij" at 4 gives "abcd", "efgh", "ij"), while a word exactly as long as the width
    // stays whole. Empty lines are kept, and empty text gives one empty line.
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 8, {"one two", "three"}},
        {"abcdefghij klm", 4, {"abcd", "efgh", "ij", "klm"}},
        {"line\n\nnext words here", 10, {"line", "", "next words", "here"}},
        {"exactly10c next", 10, {"exactly10c", "next"}},
        {"", 5, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines;
        for (const auto& line : wrapHelpText(widenText(c.text), c.width))
            lines.push_back(narrowText(line));
        EXPECT_EQ(lines, c.lines);
    }
}

} // namespace
} // namespace vantrel::test
