#include "lang_compiler.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    const char* what;
    // Any of compileStrings, compileHelp or compileSplash, each taking the source and the file
    // name to report.
    langc::CompileResult (*compile)(std::string_view, std::string_view);
    const char* source;
    // 0 when the fault belongs to the whole file rather than one line.
    int line;
    const char* message; // a part of the message
};

TEST(LangcErrors, NameTheFileTheLineAndTheFault) {
    const ErrorCase cases[] = {
        {"no CP437 form", langc::compileStrings, "0 = ok\n1 = price 5 €\n", 2,
         "U+20AC has no code page 437 form"},
        {"CJK in help text", langc::compileHelp, "title = T\n== A\nline\n漢字\n", 4,
         "U+6F22 has no code page 437 form"},
        {"no CP437 form in splash", langc::compileSplash, "size = 4x1\n== picture\n✓\n", 3,
         "U+2713 has no code page 437 form"},
        {"bad UTF-8", langc::compileStrings, "0 = \xC3\x28\n", 1, "malformed UTF-8"},
        {"raw tab", langc::compileStrings, "0 = a\tb\n", 1, "control character U+0009"},
        {"unknown escape", langc::compileStrings, "0 = a\\qb\n", 1, "unknown escape \\q"},
        {"NUL escape", langc::compileStrings, "0 = \\x00\n", 1, "\\x needs two hex digits"},
        {"duplicate", langc::compileStrings, "0 = a\n\n0 = b\n", 3, "defined twice"},
        {"append first", langc::compileStrings, "4 += a\n", 1, "appended to before"},
        {"no number", langc::compileStrings, "x = a\n", 1, "expected a string number"},
        {"no equals", langc::compileStrings, "12 a\n", 1, "expected '='"},
        {"empty", langc::compileStrings, "# nothing\n", 0, "no strings defined"},
        {"topic title too long", langc::compileHelp,
         "title = T\n== 123456789012345678901234567890123456789012345678901234567890123456\n", 2,
         "1 to 65 characters"},
        {"duplicate key", langc::compileHelp, "title = T\n== #3 A\n== #3 B\n", 3,
         "topic key 3 is used twice"},
        {"help without title", langc::compileHelp, "== A\ntext\n", 0, "no 'title"},
        {"splash row too wide", langc::compileSplash, "size = 3x2\n== picture\nabcd\n", 3,
         "wider than 3"},
        {"splash too many rows", langc::compileSplash, "size = 3x1\n== picture\na\nb\n", 4,
         "more than 1 rows"},
        {"undefined symbol", langc::compileSplash,
         "size = 3x1\nattr X = 1F\n== picture\nabc\n== attributes\nXY\n", 6, "symbol 'Y'"},
        {"bad attribute", langc::compileSplash, "size = 3x1\nscreen = 1G\n", 2, "hex digits"},
        {"picture before size", langc::compileSplash, "== picture\n", 1, "'size' must come"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case compiles under the same name, so the prefix below can be built from it.
        const auto result = c.compile(c.source, "lang/xx/file.src");
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.bytes.empty());
        EXPECT_EQ(result.error->file, "lang/xx/file.src");
        EXPECT_EQ(result.error->line, c.line);
        EXPECT_NE(result.error->message.find(c.message), std::string::npos)
            << result.error->message;
        const std::string prefix =
            c.line ? "lang/xx/file.src:" + std::to_string(c.line) + ": " : "lang/xx/file.src: ";
        EXPECT_TRUE(result.error->text().starts_with(prefix)) << result.error->text();
    }
}

TEST(LangcStrings, LayoutIsCountOffsetsLengthsStringsAndAZeroSum) {
    const auto result = langc::compileStrings("0 = AB\n1 = \"\"\n", "t.src");
    ASSERT_TRUE(result.ok());
    // N 2; offsets 20 and 26; lengths 3 and 1; "AB\0"; "\0"; adjusting word.
    const std::vector<std::uint8_t> head{2, 0, 0, 0, 20, 0, 0,   0, 26,  0, 0, 0, 3, 0,
                                         0, 0, 1, 0, 0,  0, 'A', 0, 'B', 0, 0, 0, 0, 0};
    // Text is stored as 16-bit little-endian units. "AB" plus its terminator is 3 units, 6 bytes,
    // at offsets 20 to 25. The empty string's terminator takes 26 to 27. The 28-byte head is
    // followed by the 2-byte adjusting word.
    ASSERT_EQ(result.bytes.size(), head.size() + 2);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), result.bytes.begin()));
    // Read as little-endian 16-bit words, the whole file must sum to a multiple of 0x10000.
    unsigned sum = 0;
    for (std::size_t i = 0; i < result.bytes.size(); i += 2)
        sum += result.bytes[i] | (result.bytes[i + 1] << 8);
    EXPECT_EQ(sum % 0x10000, 0u);
}

TEST(LangcSplash, HeaderAndCellsAsTheViewerReadsThem) {
    const auto result = langc::compileSplash("size = 2x2\nscreen = 17\ndefault = 1F\n"
                                             "attr a = 4E\n== picture\n╔A\n\n"
                                             "== attributes\n a\n",
                                             "s.src");
    ASSERT_TRUE(result.ok());
    // After a 16-byte header (magic, version 1, width and height as 16-bit little-endian, screen
    // attribute 17, two zero bytes), each cell takes four bytes, attribute second and character
    // third. ╔ becomes 0xC9 in the default 1F, A takes 4E from symbol a, and the empty picture row
    // becomes blanks in the default colour.
    const std::vector<std::uint8_t> expected{
        '*', 'S', 'P', 'L', 'A', 'S', 'H', '*', 1, 2, 0, 2, 0, 0x17, 0, 0, 0, 0x1F, 0xC9, 0, 0,
        0x4E, 'A', 0,                     // row 0: symbol ' ' keeps the
                                          // default
        0, 0x1F, ' ', 0, 0, 0x1F, ' ', 0, // row 1: blank picture row, no map row
    };
    EXPECT_EQ(result.bytes, expected);
}

} // namespace
