// The language files the build placed beside the programs.
#include "memory_dos.h"
#include "resources/help_file.h"
#include "resources/splash_file.h"
#include "resources/string_file.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace vantrel::test {
namespace {

// The values the viewer fills into each UI string, in order: 'd' a number
// (any integer conversion), 's' a text. Strings not listed here take none.
const std::map<std::uint32_t, std::string> kFilled = {
    {76, "d"},    {82, "s"},     {83, "s"},   {84, "s"},   {85, "d"},     {86, "s"},
    {89, "s"},    {92, "s"},     {97, "dd"},  {98, "d"},   {99, "s"},     {100, "s"},
    {101, "d"},   {127, "d"},    {147, "dd"}, {148, "dd"}, {149, "dddd"}, {153, "d"},
    {162, "ddd"}, {166, "s"},    {168, "d"},  {169, "d"},  {170, "d"},    {174, "dddddd"},
    {176, "ddd"}, {177, "d"},    {181, "d"},  {182, "d"},  {183, "d"},    {184, "d"},
    {185, "d"},   {186, "d"},    {188, "d"},  {500, "d"},  {501, "ds"},   {595, "dd"},
    {599, "s"},   {602, "s"},    {604, "d"},  {605, "d"},  {608, "s"},    {609, "sdd"},
    {610, "sd"},  {611, "sddd"}, {612, "s"},  {613, "s"},  {614, "s"},    {617, "d"},
    {618, "dd"},  {621, "d"},    {622, "s"},
};

// Every number the viewer shows a text for. The others (27, 31, 79, 87, 91,
// 102, 103, 106 to 126, 133 to 138, 142, 167, 175, 178, 179, 187, 596, 607)
// are never looked up.
std::vector<std::uint32_t> usedNumbers() {
    // Expands the inclusive ranges below; the gaps are the numbers listed above, and 682 is the
    // last, one below the count of 683 checked by TitleIsTheProgramsOwn.
    std::vector<std::uint32_t> used;
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0, 26},    {28, 30},   {32, 78},   {80, 86},   {88, 90},   {92, 101},
        {104, 105}, {127, 132}, {139, 141}, {143, 166}, {168, 174}, {176, 177},
        {180, 186}, {188, 595}, {597, 606}, {608, 682},
    };
    for (const auto& [first, last] : ranges)
        for (auto n = first; n <= last; ++n)
            used.push_back(n);
    return used;
}

// The conversions of a printf format: 'd' for d i u x X o, 's' for s, '?'
// for anything else; "%%" is a percent sign.
std::string conversions(std::string_view format) {
    // Worked example: "%-5.2d%%%s" skips the flag '-' and the width "5.2", then maps d to 'd';
    // "%%" adds nothing; %s adds 's'; the result is "ds". Length modifiers and '*' are not
    // skipped, so "%ld" gives '?'.
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string::npos)
            ++i;
        while (i < format.size() &&
               (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.'))
            ++i;
        // A format that ends inside a conversion counts as '?' and stops the scan.
        if (i >= format.size()) {
            out.push_back('?');
            break;
        }
        const char c = format[i];
        // A percent sign right after the skipped flags and width is a literal and adds nothing.
        if (c == '%')
            continue;
        out.push_back(std::string_view("diuxXo").find(c) != std::string::npos ? 'd'
                      : c == 's'                                              ? 's'
                                                                              : '?');
    }
    return out;
}

class ShippedStrings : public ::testing::TestWithParam<const char*> {
  protected:
    // Copies the built file from LANG_BIN_DIR into memory under its own name, then loads it; an
    // ASSERT failure here skips the test body.
    void SetUp() override {
        const std::string name = GetParam();
        dos_.files[name] = readHostFile(std::string(LANG_BIN_DIR) + "/" + name);
        ASSERT_EQ(file_.load(dos_, name), StringFileStatus::kOk) << name;
    }
    std::string text(std::uint32_t n) const { return narrowText(file_.uiString(n).value()); }

    MemoryDos dos_;
    StringFile file_;
};

TEST_P(ShippedStrings, TitleIsTheProgramsOwn) {
    EXPECT_EQ(text(0), "Vantrel Ver 1.1");
    // The count is one more than the highest used number, 682.
    EXPECT_EQ(file_.count(), 683u);
}

TEST_P(ShippedStrings, EveryUsedStringHasTextAndTheRightPlaceholders) {
    for (const auto n : usedNumbers()) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(file_.uiString(n).has_value());
        const auto found = kFilled.find(n);
        // The string's conversions must match, in order, the values the viewer fills in; an
        // unlisted number must have none.
        EXPECT_EQ(conversions(text(n)), found == kFilled.end() ? "" : found->second) << text(n);
        // A used string with no text would show as a blank.
        EXPECT_FALSE(text(n).empty());
    }
}

// Each header string is printed with snprintf and read back with sscanf using the same string as
// its format. 98 and 101 take one number, and 99 and 100 take one text. For %s sscanf stops at the
// first blank, so only one word of the date comes back, which is why only the count is checked
// there.
TEST_P(ShippedStrings, SavedFileHeaderLinesScanBackWhatTheyPrint) {
    char line[256];
    int value = 0;
    std::snprintf(line, sizeof line, text(98).c_str(), 1234);
    ASSERT_EQ(std::sscanf(line, text(98).c_str(), &value), 1) << line;
    EXPECT_EQ(value, 1234);
    std::snprintf(line, sizeof line, text(101).c_str(), 512);
    ASSERT_EQ(std::sscanf(line, text(101).c_str(), &value), 1) << line;
    EXPECT_EQ(value, 512);
    for (const std::uint32_t n : {99u, 100u}) {
        char word[256];
        std::snprintf(line, sizeof line, text(n).c_str(), "12/31/2004 23:59:59");
        EXPECT_EQ(std::sscanf(line, text(n).c_str(), word), 1) << line;
    }
}

// Every ShippedStrings test runs once for vivurir.str and once for vivurde.str.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedStrings,
                         ::testing::Values("vivurir.str", "vivurde.str"));

TEST(ShippedStrings, GermanFillsTheSamePlaceholdersAsEnglish) {
    MemoryDos dos;
    StringFile en;
    StringFile de;
    dos.files["en"] = readHostFile(std::string(LANG_BIN_DIR) + "/vivurir.str");
    dos.files["de"] = readHostFile(std::string(LANG_BIN_DIR) + "/vivurde.str");
    ASSERT_EQ(en.load(dos, "en"), StringFileStatus::kOk);
    ASSERT_EQ(de.load(dos, "de"), StringFileStatus::kOk);
    // Equal counts first, so every number in the loop exists in both files.
    ASSERT_EQ(en.count(), de.count());
    for (std::uint32_t n = 0; n < en.count(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(conversions(narrowText(*de.uiString(n))),
                  conversions(narrowText(*en.uiString(n))));
        // A string empty in one language must be empty in the other.
        EXPECT_EQ(de.uiString(n)->empty(), en.uiString(n)->empty());
    }
}

TEST(ShippedHelp, EveryListedTopicIsThereWithText) {
    HelpFile help;
    ASSERT_TRUE(parseHelpFile(readHostFile(std::string(LANG_BIN_DIR) + "/vivurir.hlp"), help));
    EXPECT_FALSE(help.title.empty());
    const auto topics = help.listedTopics();
    ASSERT_TRUE(topics.has_value());
    // At least eight listed topics must resolve, each with more than 40 units of text.
    ASSERT_GE(topics->size(), 8u);
    for (const auto* topic : *topics) {
        SCOPED_TRACE(narrowText(topic->title));
        EXPECT_GT(topic->text.size(), 40u);
    }
}

TEST(ShippedSplash, IsAnEightyByTwentyFivePicture) {
    const auto picture = parseSplashFile(readHostFile(std::string(LANG_BIN_DIR) + "/vivurir.sph"));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 80);
    EXPECT_EQ(picture->height, 25);
    ASSERT_EQ(picture->cells.size(), 80u * 25u);
    std::string shown;
    // Only character bytes are collected, so the version search ignores attributes.
    for (const auto& cell : picture->cells)
        shown.push_back(static_cast<char>(cell.ch));
    EXPECT_NE(shown.find("Version 1.1"), std::string::npos);
    // Index 80 * 1 + 2 is row 1, column 2.
    EXPECT_EQ(shown[80 * 1 + 2], '\xC9') << "double frame corner";
}

} // namespace
} // namespace vantrel::test
