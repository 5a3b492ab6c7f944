/*
 * Tests TokenReader, which splits an opened description file into classified tokens line by line,
 * along with the free functions classifyToken and keywordText. The fixture writes the content as
 * DESC.FRU, opens it in Read mode and binds reader to the record, so load() must run before any
 * read. all() drains tokens until the first Empty one. The checks cover token texts, classes and
 * their fixed numeric codes, line counting, comments, quoting, peek and unread.
 */
#include "console/lib_funct.h"
#include "fake_platform.h"
#include "input/token_reader.h"

#include <gtest/gtest.h>
#include <vector>

namespace pellam {
namespace {

// Opens `content` as a description file the way the readers do ("r").
class TokenTest : public ::testing::Test {
  protected:
    void load(const std::string& content) {
        rig.dos.put("DESC.FRU", content);
        ASSERT_EQ(lib.openInput("DESC.FRU", record, OpenMode::Read), ErrorCode::kSuccess);
    }
    std::vector<std::pair<std::string, TokenClass>> all() {
        std::vector<std::pair<std::string, TokenClass>> tokens;
        for (TokenTbl t = reader.read(); t.cls != TokenClass::Empty; t = reader.read())
            tokens.emplace_back(t.text, t.cls);
        return tokens;
    }

    test::Rig rig;
    LibFunct lib{rig.run};
    FileRecord record;
    TokenReader reader{record};
};

using Tokens = std::vector<std::pair<std::string, TokenClass>>;

TEST_F(TokenTest, KeywordQuotedTextAndCommentOnOneLine) {
    // The quoted text keeps its comma and doubled space, and the trailing comment is dropped.
    // lineCount stays 1 after the quoted text because the second line is read only when the next
    // token is asked for.
    load("  _LF_NAME  'Board, rev 2  a'  // the board's name\r\n_LF_VERSION '1.0'\r\n");
    TokenTbl t = reader.read();
    EXPECT_EQ(t.text, "_LF_NAME");
    EXPECT_EQ(t.cls, TokenClass::LfName);
    EXPECT_EQ(static_cast<int>(t.cls), 5);
    t = reader.read();
    EXPECT_EQ(t.text, "Board, rev 2  a");
    EXPECT_EQ(t.cls, TokenClass::QuotedText);
    EXPECT_EQ(record.lineCount, 1u);
    t = reader.read();
    EXPECT_EQ(t.text, "_LF_VERSION");
    EXPECT_EQ(record.lineCount, 2u);
}

TEST(TokenClasses, ClassifyTokenTexts) {
    struct Case {
        const char* text;
        TokenClass cls;
        const char* after;
    };
    // classifyToken may rewrite its argument: a single trailing '#' is removed for HexNumberHash,
    // and quotes are stripped from QuotedText, with a lone quote giving empty text. Keywords match
    // only exactly and in upper case. A 0x prefix, an unclosed quote or a doubled '#' give Other.
    const Case cases[] = {
        {"1A#", TokenClass::HexNumberHash, "1A"},
        {"0x1A", TokenClass::Other, "0x1A"},
        {"1a", TokenClass::HexNumber, "1a"},
        {"FF", TokenClass::HexNumber, "FF"},
        {"'", TokenClass::QuotedText, ""},
        {"''", TokenClass::QuotedText, ""},
        {"'1A'", TokenClass::QuotedText, "1A"},
        {"'abc", TokenClass::Other, "'abc"},
        {"#", TokenClass::Other, "#"},
        {"1A##", TokenClass::Other, "1A##"},
        {"(", TokenClass::LeftParen, "("},
        {")", TokenClass::RightParen, ")"},
        {"", TokenClass::Empty, ""},
        {"_FRU", TokenClass::Fru, "_FRU"},
        {"_fru", TokenClass::Other, "_fru"},
        {"_FRU(", TokenClass::Other, "_FRU("},
        {"_DEV_CONTROLLER", TokenClass::DevController, "_DEV_CONTROLLER"},
        {"_SEL_TYPE", TokenClass::SelType, "_SEL_TYPE"},
        {"_MBMC_SIZE_DATA", TokenClass::MbmcSizeData, "_MBMC_SIZE_DATA"},
        {"_PEFTABLE", TokenClass::PefTable, "_PEFTABLE"},
        {"_SDR_VERSION", TokenClass::SdrVersion, "_SDR_VERSION"},
        {"ASCII", TokenClass::Other, "ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(classifyToken(text), c.cls);
        EXPECT_EQ(text, c.after);
    }
}

TEST(TokenClasses, KeywordCodesAreTheSystemsNumbers) {
    // These numbers are pinned, so reordering TokenClass breaks this test; the comment marker and
    // the line feed have classes of their own.
    const std::pair<const char*, int> codes[] = {
        {"_DATA_LEN", 0},     {"_DEV_ADDRESS", 1},
        {"_FRU_TITLE", 3},    {"_LF_FMT_VER", 4},
        {"_DEV_BUS", 7},      {"_NVS_TYPE", 8},
        {"_DEV_CNTR", 9},     {"_DEV_ID", 11},
        {"_NVS_LUN", 12},     {"_REC_LEN", 13},
        {"_SDR", 14},         {"_SDR_TAG", 15},
        {"_SDR_TYPE", 16},    {"_IPMI_VERSION", 18},
        {"_SEE_BOARD", 19},   {"_SEE_CHASSIS", 20},
        {"_SEE_COMMON", 21},  {"_SEE_INTERNAL", 22},
        {"_SEE_PRODUCT", 23}, {"_SEL", 25},
        {"_START_ADDR", 27},  {"//", 28},
        {"\n", 32},           {"_MBMC_SIZE_ADRS", 36},
        {"_ACCESSTABLE", 38},
    };
    for (const auto& [text, code] : codes) {
        SCOPED_TRACE(text);
        std::string t = text;
        EXPECT_EQ(static_cast<int>(classifyToken(t)), code);
    }
    EXPECT_EQ(keywordText(TokenClass::SeeBoard), "_SEE_BOARD");
    // A class with no keyword, such as HexNumber, gives no text.
    EXPECT_FALSE(keywordText(TokenClass::HexNumber));
}

TEST_F(TokenTest, ParenthesesAreTokensOnlyWhenTheyStandApart) {
    load("_FRU (\n_FRU(\n)\n");
    EXPECT_EQ(all(), (Tokens{{"_FRU", TokenClass::Fru},
                             {"(", TokenClass::LeftParen},
                             {"_FRU(", TokenClass::Other},
                             {")", TokenClass::RightParen}}));
}

TEST_F(TokenTest, CommentsBlankLinesAndTabs) {
    // '//' starts a comment only as a token of its own, so a//b is one Other token. Every line
    // counts toward lineCount, including blank lines, comment-only lines and the final
    // unterminated one: seven in all.
    load("// heading\n\n   \t\n\t01\t02# // tail\na//b 'x' //\n  // only\nlast");
    EXPECT_EQ(all(), (Tokens{{"01", TokenClass::HexNumber},
                             {"02", TokenClass::HexNumberHash},
                             {"a//b", TokenClass::Other},
                             {"x", TokenClass::QuotedText},
                             {"last", TokenClass::Other}}));
    EXPECT_EQ(record.lineCount, 7u);
}

TEST_F(TokenTest, QuotedTextEndsAtTheLineAndTextAfterTheQuoteIsANewToken) {
    // A quote left open runs to the end of its line and stays Other with the quote kept. Text
    // right after a closing quote starts a new token, so 'ab'cd gives ab and then cd.
    load("'no end here\n'ab'cd 'a b'\n");
    EXPECT_EQ(all(), (Tokens{{"'no end here", TokenClass::Other},
                             {"ab", TokenClass::QuotedText},
                             {"cd", TokenClass::HexNumber},
                             {"a b", TokenClass::QuotedText}}));
}

TEST_F(TokenTest, TheEndOfTheFileGivesEmptyTokensForEver) {
    // After the last token, read keeps returning Empty tokens with empty text, so a loop may stop
    // at the first Empty class.
    load("one");
    EXPECT_EQ(reader.read().text, "one");
    for (int i = 0; i < 3; ++i) {
        const TokenTbl t = reader.read();
        EXPECT_EQ(t.text, "");
        EXPECT_EQ(t.cls, TokenClass::Empty);
    }
}

TEST_F(TokenTest, PeekAndUnread) {
    load("_SDR ( 01 )\n");
    EXPECT_EQ(reader.peek().cls, TokenClass::Sdr);
    EXPECT_EQ(reader.peek().cls, TokenClass::Sdr);
    const TokenTbl first = reader.read();
    EXPECT_EQ(first.cls, TokenClass::Sdr);
    EXPECT_EQ(reader.read().cls, TokenClass::LeftParen);
    const TokenTbl number = reader.read();
    EXPECT_EQ(number.text, "01");
    // unread puts a token back in front, so the next peek and read return it again; peek does not
    // consume, as the double peek above shows.
    reader.unread(number);
    EXPECT_EQ(reader.peek().text, "01");
    EXPECT_EQ(reader.read().text, "01");
    EXPECT_EQ(reader.read().cls, TokenClass::RightParen);
    EXPECT_EQ(reader.read().cls, TokenClass::Empty);
}

} // namespace
} // namespace pellam
