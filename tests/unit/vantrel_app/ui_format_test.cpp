// The checked formatter and scanner: a string file is the user's choice, so
// a format that does not fit its values must never reach printf or scanf.
#include "resources/string_file.h"
#include "resources/ui_format.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Formats through formatUiChecked with an 8-bit format and returns the narrowed output. Whether
// the format fitted its values is reported through matched. The output is returned either way, so
// the fallback text can be compared too.
std::string fill(std::string_view format, std::initializer_list<UiArg> args,
                 bool* matched = nullptr) {
    std::u16string out;
    const bool ok = formatUiChecked(widenText(format), std::span(args.begin(), args.size()), out);
    if (matched)
        *matched = ok;
    return narrowText(out);
}

// Widths, zero padding, left alignment, precision, length modifiers and %% are all accepted. %X
// gives upper-case hex and %hhx lower-case.
TEST(UiFormat, FillsMatchingConversions) {
    const std::u16string cpu = u"CPU1";
    const struct {
        const char* format;
        std::initializer_list<UiArg> args;
        const char* text;
    } cases[] = {
        {"%02Xh", {std::int64_t{10}}, "0Ah"},
        {"%04X", {std::int64_t{0x8110}}, "8110"},
        {"%06X", {std::int64_t{0x157}}, "000157"},
        {"%d", {std::int64_t{-25}}, "-25"},
        {"%u", {std::int64_t{7}}, "7"},
        {"%ld/%hhx/%lli", {std::int64_t{1}, std::int64_t{255}, std::int64_t{3}}, "1/ff/3"},
        {"Processor %s: code", {std::u16string_view(cpu)}, "Processor CPU1: code"},
        {"[%-6s][%6s][%.2s]",
         {std::u16string_view(cpu), std::u16string_view(cpu), std::u16string_view(cpu)},
         "[CPU1  ][  CPU1][CP]"},
        {"100%% %s", {std::u16string_view(cpu)}, "100% CPU1"},
        {"no values", {}, "no values"},
        {"%02d/%02d/%04d", {std::int64_t{1}, std::int64_t{5}, std::int64_t{1987}}, "01/05/1987"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        bool matched = false;
        EXPECT_EQ(fill(c.format, c.args, &matched), c.text);
        EXPECT_TRUE(matched);
    }
}

// When a format does not fit, the values are printed instead, separated by spaces: integers as
// upper-case hex with an h suffix (0x1A gives "1Ah") and texts as they are. With no values the
// text is empty. %n, %*d, %f, %p, positional arguments and widths of four digits all count as not
// fitting.
TEST(UiFormat, AFormatThatDoesNotFitShowsTheValuesInstead) {
    const std::u16string name = u"PCI SERR";
    const struct {
        const char* what;
        const char* format;
        std::initializer_list<UiArg> args;
        const char* text;
    } cases[] = {
        {"text where a number is given", "bus %s", {std::int64_t{2}}, "2h"},
        {"number where a text is given", "%d, bus", {std::u16string_view(name)}, "PCI SERR"},
        {"too many conversions", "%d %d %d", {std::int64_t{0x1A}, std::int64_t{2}}, "1Ah 2h"},
        {"too few conversions", "bus", {std::u16string_view(name), std::int64_t{2}}, "PCI SERR 2h"},
        {"write-back conversion", "%n%d", {std::int64_t{1}}, "1h"},
        {"width from the values", "%*d", {std::int64_t{1}}, "1h"},
        {"floating point", "%f", {std::int64_t{1}}, "1h"},
        {"pointer", "%p", {std::int64_t{1}}, "1h"},
        {"width of four digits", "%1000d", {std::int64_t{1}}, "1h"},
        {"positional argument", "%1$d", {std::int64_t{1}}, "1h"},
        {"percent sign at the end", "50%", {}, ""},
        {"percent with a width", "%5%", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts true, so the test sees formatUiChecked actually report false.
        bool matched = true;
        EXPECT_EQ(fill(c.format, c.args, &matched), c.text);
        EXPECT_FALSE(matched);
    }
}

// Width 999 is accepted: %999d gives 999 characters, and %-999s| gives 999 plus the bar, 1000.
TEST(UiFormat, TheLargestAcceptedWidthStaysBounded) {
    EXPECT_EQ(fill("%999d", {std::int64_t{1}}).size(), 999u);
    EXPECT_EQ(fill("%-999s|", {std::u16string_view(u"x")}).size(), 1000u);
}

// One letter per conversion: s for text, d for every integer conversion including %02X, nothing
// for %%, and ? for anything not accepted, such as %n or a lone %.
TEST(UiFormat, ConversionKinds) {
    EXPECT_EQ(uiConversions(u"%s, bus %d, device %02X"), "sdd");
    EXPECT_EQ(uiConversions(u"100%% done"), "");
    EXPECT_EQ(uiConversions(u"%d %n"), "d?");
    EXPECT_EQ(uiConversions(u"%"), "?");
}

// scanUi returns how many values it read, and each call replaces the contents of values rather
// than appending: values[0] holds the string after the second call. %s skips leading blanks and
// stops at the next space. %X reads hex while the expected kind is still d.
TEST(UiScan, ReadsSavedHeaderLinesBack) {
    std::vector<UiScanned> values;
    EXPECT_EQ(scanUi("Number of Entries: %d", "Number of Entries: 1234", "d", values), 1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(values[0]), 1234);
    EXPECT_EQ(scanUi("Last Addition: %s", "Last Addition:   12/31/2004 23:59:59", "s", values), 1);
    EXPECT_EQ(std::get<std::string>(values[0]), "12/31/2004");
    EXPECT_EQ(scanUi("SEL Version: %d.%d", "SEL Version: 1.5", "dd", values), 2);
    EXPECT_EQ(std::get<std::int64_t>(values[1]), 5);
    EXPECT_EQ(scanUi("Code %X", "Code 8110", "d", values), 1);
    EXPECT_EQ(std::get<std::int64_t>(values[0]), 0x8110);
}

// Scanning stops where the line leaves the pattern and returns the count read so far: "1-5" fails
// at the dash after one value, and a line that ends before %s gives 0.
TEST(UiScan, StopsWhereTheTextDiffers) {
    std::vector<UiScanned> values;
    EXPECT_EQ(scanUi("Free Space: %d bytes", "Free Space: none", "d", values), 0);
    EXPECT_EQ(scanUi("Version: %d.%d", "Version: 1-5", "dd", values), 1);
    EXPECT_EQ(scanUi("Entries: %d", "Records: 5", "d", values), 0);
    EXPECT_EQ(scanUi("Entries: %s", "Entries:", "s", values), 0);
}

// A pattern whose conversions do not match the expected kinds returns -1 and leaves values empty.
// This covers %c, scan sets, %n, a pattern with no conversion, and %d where s is expected.
TEST(UiScan, RefusesAPatternThatDoesNotFit) {
    std::vector<UiScanned> values;
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Entries: %s", "d"},       {"Entries: %d %d", "d"},  {"Entries: %n%d", "d"},
        {"Entries: %c", "d"},       {"Entries: %[0-9]", "d"}, {"Entries:", "d"},
        {"Last Addition: %d", "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(scanUi(c.pattern, "Entries: 12", c.expected, values), -1);
        EXPECT_TRUE(values.empty());
    }
}

} // namespace
} // namespace vantrel
