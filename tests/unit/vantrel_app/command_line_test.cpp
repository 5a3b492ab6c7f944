/*
 * Checks parseCommandLine against tables of argument lists, comparing its return value and each
 * option it sets. It also checks which parse results machineFormatRefusal turns away for JSON and
 * CSV output. Each case parses into a fresh CommandOptions under a SCOPED_TRACE of its arguments,
 * so a failure names the arguments that caused it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <vector>

namespace vantrel {
namespace {

TEST(CommandLine, ModesAndErrors) {
    const struct {
        // Expected outcome of one argument list: the return value (0, -26 or -27) and the options
        // left behind, with file "" when no file name was taken. As the rows show, options match
        // in any letter case and with either a "/" or a "-" prefix.
        std::vector<std::string_view> args;
        std::int32_t result;
        bool clear, save, hex, help;
        const char* file;
    } cases[] = {
        {{}, 0, false, false, false, false, ""},
        {{"/clear"}, 0, true, false, false, false, ""},
        {{"-CLEAR"}, 0, true, false, false, false, ""},
        {{"/save", "events.txt"}, 0, false, true, false, false, "events.txt"},
        {{"events.txt", "/Save", "/HEX"}, 0, false, true, true, false, "events.txt"},
        {{"/h"}, 0, false, false, false, true, ""},
        {{"-?"}, 0, false, false, false, true, ""},
        {{"/?", "/clear", "a", "/save"}, 0, true, true, false, true, "a"},
        {{"/clear", "a"}, -26, true, false, false, false, "a"},
        {{"/clear", "/hex"}, -26, true, false, true, false, ""},
        {{"/save"}, -26, false, true, false, false, ""},
        {{"events.txt"}, -26, false, false, false, false, "events.txt"},
        {{"/hex", "events.txt"}, -26, false, false, true, false, "events.txt"},
        {{"/save", "a", "b"}, -26, false, true, false, false, "a"},
        {{"/"}, -27, false, false, false, false, ""},
        // A save followed by a clear; a clear with a file but no save is not.
        {{"/save", "sel.txt", "/clear"}, 0, true, true, false, false, "sel.txt"},
        {{"/clear", "/save", "/hex", "sel.txt"}, 0, true, true, true, false, "sel.txt"},
        {{"/clear", "/save"}, -26, true, true, false, false, ""},
        // Absolute Linux paths and "-" (standard output) are file names.
        {{"/save", "/var/log/sel/sel-2026-11-02.txt"},
         0,
         false,
         true,
         false,
         false,
         "/var/log/sel/sel-2026-11-02.txt"},
        {{"/save", "-"}, 0, false, true, false, false, "-"},
        {{"/save", "/x"}, -27, false, true, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandOptions options;
        EXPECT_EQ(parseCommandLine(c.args, options), c.result);
        // commandLineMode depends only on whether any argument was given, so it is also true for
        // lists that fail to parse.
        EXPECT_EQ(options.commandLineMode, !c.args.empty());
        EXPECT_EQ(options.clear, c.clear);
        EXPECT_EQ(options.save, c.save);
        EXPECT_EQ(options.hex, c.hex);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.fileName, c.file);
    }
}

TEST(CommandLine, AnUnknownOptionStopsParsingAndIsKeptAsTyped) {
    CommandOptions options;
    const std::vector<std::string_view> args{"/save", "/Verbose", "b", "c"};
    // Parsing stops at "/Verbose". "/save", seen before it, stays set, while "b" is never reached
    // and so is not taken as the file name.
    EXPECT_EQ(parseCommandLine(args, options), -27);
    EXPECT_EQ(options.unknownOption, "/Verbose");
    EXPECT_TRUE(options.save);
    EXPECT_FALSE(options.fileGiven);
}

TEST(CommandLine, JsonAndCsvGoWithASaveOfTheDecodedLogOnly) {
    const struct {
        std::vector<std::string_view> args;
        SaveFormat format;
        bool refused;
    } cases[] = {
        {{"/save", "-"}, SaveFormat::kText, false},
        {{"/save", "/hex", "-"}, SaveFormat::kText, false},
        {{"/save", "-"}, SaveFormat::kJson, false},
        {{"/save", "sel.csv", "/clear"}, SaveFormat::kCsv, false},
        {{}, SaveFormat::kJson, true},
        {{"/clear"}, SaveFormat::kCsv, true},
        {{"/h"}, SaveFormat::kJson, true},
        {{"/save", "/h", "-"}, SaveFormat::kJson, true},
        {{"/save", "/hex", "-"}, SaveFormat::kJson, true},
        {{"/save", "/hex", "-"}, SaveFormat::kCsv, true},
        {{"/save"}, SaveFormat::kJson, true},
        {{"/save", "/x", "-"}, SaveFormat::kCsv, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandOptions options;
        const std::int32_t parsed = parseCommandLine(c.args, options);
        // The format is set after parsing, so each row pairs a parse result with a format that the
        // arguments themselves do not choose.
        options.format = c.format;
        // A refusal is a non-empty message. In these rows text output is never refused, while JSON
        // and CSV are refused without a save, with /hex or /h, or after a failed parse.
        EXPECT_EQ(!machineFormatRefusal(options, parsed).empty(), c.refused);
    }
}

} // namespace
} // namespace vantrel
