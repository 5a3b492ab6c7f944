/*
 * Checks the script loader's two stages on single lines. parseScriptLine splits a trimmed line
 * into its command word, command code and arguments, and returns an ErrorCode. The load-step
 * helpers trimScriptLine and commandByPrefix cut comments and outer blanks and pick a command by
 * name prefix. The helper parsed wraps each text in a ScriptLine numbered 1, so each table row
 * only gives a text and its expected results. The last test checks that lookups by word, by code
 * and by prefix agree with the command table itself.
 */
#include "script/command_table.h"
#include "script/script_loader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellam {
namespace {

// One table row: the line to parse, the code parseScriptLine must return, and, for successful
// rows, the command and arguments it must fill in.
struct ParseCase {
    std::string text;
    ErrorCode expected;
    CommandCode code;
    std::vector<std::string> arguments;
};

// Builds a ScriptLine as the loader would hand it over, numbered 1, and parses it in place. The
// line is returned, and the parse result goes out through result so a test can check both.
ScriptLine parsed(const std::string& text, ErrorCode& result) {
    ScriptLine line;
    line.text = text;
    line.number = 1;
    result = parseScriptLine(line);
    return line;
}

TEST(ScriptParse, SplitsArgumentsByTheQuoteRules) {
    // Thirty-one characters is the longest plain argument that passes; the refusal rows show that
    // 32 gives kMaxArgumentLength.
    const std::string name31(31, 'N');
    const ParseCase cases[] = {
        {"menutitle \"Board menu\"", ErrorCode::kSuccess, CommandCode::MenuTitle, {"Board menu"}},
        {"MENU CPU2 \"Two processors\"",
         ErrorCode::kSuccess,
         CommandCode::Menu,
         {"CPU2", "Two processors"}},
        {"Yes\tA", ErrorCode::kSuccess, CommandCode::Yes, {"A"}},
        {"MENU \"\"", ErrorCode::kSuccess, CommandCode::Menu, {""}},
        {"MENU \"ab\"cd", ErrorCode::kSuccess, CommandCode::Menu, {"ab", "cd"}},
        {"MENU \"a b\"\"c\"", ErrorCode::kSuccess, CommandCode::Menu, {"a b", "c"}},
        {"NO", ErrorCode::kSuccess, CommandCode::No, {}},
        {"SET " + name31, ErrorCode::kSuccess, CommandCode::Set, {name31}},
        {"PROBE A B C D E", ErrorCode::kSuccess, CommandCode::Probe, {"A", "B", "C", "D", "E"}},
        {"DISPLAY \"a // b\"", ErrorCode::kSuccess, CommandCode::Display, {"a // b"}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorCode result{};
        const ScriptLine line = parsed(c.text, result);
        ASSERT_EQ(result, c.expected);
        EXPECT_EQ(line.code, c.code);
        EXPECT_EQ(line.arguments, c.arguments);
        // The stored word is the text up to the first blank or tab, kept as written: "menutitle"
        // stays lower case while its code is still MenuTitle.
        EXPECT_EQ(line.word, c.text.substr(0, c.text.find_first_of(" \t")));
    }
}

TEST(ScriptParse, RefusesBadLinesWithTheirCodes) {
    const struct {
        std::string text;
        ErrorCode expected;
    } cases[] = {
        {"MENUX A", ErrorCode::kInvalidScriptString},
        {"CLEARSDRX", ErrorCode::kInvalidScriptString},
        {"DISPLAY \"", ErrorCode::kUnmatchedQuotes},
        {"DISPLAY \"abc", ErrorCode::kMissingClosingQuote},
        {"MENU A \"abc", ErrorCode::kMissingClosingQuote},
        {"DISPLAY ab\"c\"", ErrorCode::kParsingScriptLine},
        {"DISPLAY \"a\tb\"", ErrorCode::kInvalidCharacter},
        {"SET a\x01z", ErrorCode::kInvalidCharacter},
        {"SET a\x7Fz", ErrorCode::kInvalidCharacter},
        {"SET " + std::string(32, 'N'), ErrorCode::kMaxArgumentLength},
        {"DISPLAY \"" + std::string(81, 'x') + "\"", ErrorCode::kMaxArgumentLength},
        {"ELSE x", ErrorCode::kTooManyScriptArguments},
        {"MENUPROMPT \"\"", ErrorCode::kTooManyScriptArguments},
        {"SET A B", ErrorCode::kTooManyScriptArguments},
        {"DISPLAY \"ab\"cd", ErrorCode::kTooManyScriptArguments},
        {"IFSET A B C D E", ErrorCode::kTooManyScriptArguments},
        {"PROBE A B C D E F", ErrorCode::kTooManyScriptArguments},
    };
    // Only the returned code is compared. "MENUX A" is refused here because parsing wants the
    // whole word, while commandByPrefix below matches MENUX to MENU.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorCode result{};
        parsed(c.text, result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(ScriptParse, LoadStepCutsCommentsOutsideQuotesAndOuterWhiteSpace) {
    const struct {
        std::string physical;
        std::string kept;
    } cases[] = {
        {" \tDISPLAY hello // note\r\n", "DISPLAY hello"},
        {"DISPLAY \"a // b\" // note\n", "DISPLAY \"a // b\""},
        {"DISPLAY a//b\n", "DISPLAY a"},
        {"   // only a comment\n", ""},
        {"\t \r\n", ""},
        {"SET A \t \r", "SET A"},
    };
    // Leading blanks and tabs go first. The line is then cut at the first // outside double
    // quotes, even with no blank before it as in a//b. Trailing blanks, tabs, CR and LF are
    // stripped, so a comment-only or blank line comes back empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.physical);
        EXPECT_EQ(trimScriptLine(c.physical), c.kept);
    }
}

TEST(ScriptParse, LoadStepMatchesNamesAsPrefixesInTableOrder) {
    const struct {
        std::string line;
        const char* command; // none when no entry matches
    } cases[] = {
        {"MENUTITLE x", "MENUTITLE"},
        {"menuprompt", "MENUPROMPT"},
        {"MENUX", "MENU"},
        {"CLEARSDR", "CLEAR"},
        {"NOTACMD", "NO"},
        {"HELLO", nullptr},
        {"ERRORLEVE 1", nullptr},
    };
    // The first entry in table order whose name starts the line wins, in any case: MENUX gives
    // MENU, CLEARSDR gives CLEAR and NOTACMD gives NO. A line that no name prefixes, such as
    // ERRORLEVE, gives null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandEntry* entry = commandByPrefix(c.line);
        if (c.command == nullptr) {
            EXPECT_EQ(entry, nullptr);
        } else {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->name, c.command);
        }
    }
}

TEST(ScriptParse, EveryCommandIsFoundByItsOwnNameInAnyCase) {
    // Entry 0 is skipped and commandByCode(NotACmd) must give null, so entry 0 stands for no
    // command. Every other entry must be found by its lower-cased name and by its code, and must
    // have a handler.
    for (const CommandEntry& entry : commandTable().subspan(1)) {
        SCOPED_TRACE(entry.name);
        std::string lower(entry.name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(commandByWord(lower), &entry);
        EXPECT_EQ(commandByCode(entry.code), &entry);
        EXPECT_NE(entry.handler, nullptr);
    }
    EXPECT_EQ(commandByWord("NOTACMD"), nullptr);
    EXPECT_EQ(commandByCode(CommandCode::NotACmd), nullptr);
    // The code kCommandCount, one past the last, must give null, and the table must hold exactly
    // kCommandCount entries, entry 0 included.
    EXPECT_EQ(commandByCode(static_cast<CommandCode>(kCommandCount)), nullptr);
    EXPECT_EQ(commandTable().size(), kCommandCount);
}

} // namespace
} // namespace pellam
