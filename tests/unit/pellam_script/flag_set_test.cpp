#include "script/flag_set.h"

#include <gtest/gtest.h>
#include <string>

namespace pellam {
namespace {

TEST(FlagSet, HashMatchesExactlyOneDigit) {
    const struct {
        const char* pattern;
        const char* flag;
        bool matches;
    } cases[] = {
        {"CPU#", "CPU2", true},   {"CPU#", "CPU", false},  {"CPU#", "CPU12", false},
        {"cpu#", "Cpu7", true},   {"CPU#", "CPUX", false}, {"#A", "9a", true},
        {"CPU##", "CPU12", true}, {"CPU", "CPU2", false},  {"BOARD", "board", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.flag);
        FlagSet flags;
        ASSERT_TRUE(flags.add(c.flag));
        EXPECT_EQ(flags.matches(c.pattern), c.matches);
    }
}

TEST(FlagSet, NamesAreComparedOverThirtyOneCharacters) {
    const std::string base(31, 'F');
    EXPECT_TRUE(flagNameMatches(base + "X", base + "Y", false));
    EXPECT_FALSE(flagNameMatches(std::string(30, 'F') + "X", std::string(30, 'F') + "Y", false));
}

TEST(FlagSet, ClearRemovesTheFirstEqualNameWithoutWildcard) {
    FlagSet flags;
    ASSERT_TRUE(flags.add("A"));
    ASSERT_TRUE(flags.add("CPU2"));
    ASSERT_TRUE(flags.add("a"));
    ASSERT_TRUE(flags.add(""));
    EXPECT_EQ(flags.names(), (std::vector<std::string>{"A", "CPU2", "a"}));
    EXPECT_FALSE(flags.remove("CPU#"));
    EXPECT_TRUE(flags.remove("a"));
    EXPECT_EQ(flags.names(), (std::vector<std::string>{"CPU2", "a"}));
    EXPECT_TRUE(flags.matches("A"));
    EXPECT_TRUE(flags.remove("A"));
    EXPECT_FALSE(flags.matches("A"));
    EXPECT_FALSE(flags.remove("A"));
}

} // namespace
} // namespace pellam
