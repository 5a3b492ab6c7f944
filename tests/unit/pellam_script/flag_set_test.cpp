/*
 * Tests FlagSet on its own. It covers case-insensitive names, # as a one-digit wildcard in match
 * patterns but not in remove, and the 31-character compare limit. It also covers removal of one
 * equal name at a time, the observer that reports each flag created and released, and lookups that
 * stay fast at 100000 flags.
 */
#include "script/flag_set.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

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
        // # must meet exactly one digit and every other character must match, ignoring case. A
        // pattern without # needs the same length, so CPU does not match CPU2.
        EXPECT_EQ(flags.matches(c.pattern), c.matches);
    }
}

TEST(FlagSet, NamesAreComparedOverThirtyOneCharacters) {
    const std::string base(31, 'F');
    // Only the first 31 characters are compared. Names that differ only at character 32 match, and
    // names that differ at character 31 do not.
    EXPECT_TRUE(flagNameMatches(base + "X", base + "Y", false));
    EXPECT_FALSE(flagNameMatches(std::string(30, 'F') + "X", std::string(30, 'F') + "Y", false));
}

TEST(FlagSet, ClearRemovesTheFirstEqualNameWithoutWildcard) {
    FlagSet flags;
    ASSERT_TRUE(flags.add("A"));
    ASSERT_TRUE(flags.add("CPU2"));
    ASSERT_TRUE(flags.add("a"));
    // Adding the empty string reports success but stores nothing, as the names list shows.
    ASSERT_TRUE(flags.add(""));
    EXPECT_EQ(flags.names(), (std::vector<std::string>{"A", "CPU2", "a"}));
    EXPECT_FALSE(flags.remove("CPU#"));
    // remove drops the first stored name that equals its argument, ignoring case, so removing "a"
    // takes out the earlier "A". A pattern with # removes nothing.
    EXPECT_TRUE(flags.remove("a"));
    EXPECT_EQ(flags.names(), (std::vector<std::string>{"CPU2", "a"}));
    EXPECT_TRUE(flags.matches("A"));
    EXPECT_TRUE(flags.remove("A"));
    EXPECT_FALSE(flags.matches("A"));
    EXPECT_FALSE(flags.remove("A"));
}

TEST(FlagSet, WildcardPatternsWithDigitsCheckEveryCandidate) {
    FlagSet flags;
    for (const char* name : {"RACK12", "RACK13", "rack#3", "RACKA3"})
        ASSERT_TRUE(flags.add(name));
    // In a pattern, # fits a digit or a stored # but not a letter, so RACKA3 never fits.
    EXPECT_TRUE(flags.matches("RACK#3"));   // RACK13 and rack#3
    EXPECT_TRUE(flags.matches("rack1#"));   // RACK12 and RACK13
    EXPECT_FALSE(flags.matches("RACK#4"));  // same shape, no flag
    EXPECT_FALSE(flags.matches("RACK##3")); // longer
    // Once RACK13 and the literal rack#3 are gone, nothing fits RACK#3, while RACK12 still fits
    // RACK1#.
    EXPECT_TRUE(flags.remove("RACK13"));
    EXPECT_TRUE(flags.remove("RACK#3")); // the literal name, not a wildcard
    EXPECT_FALSE(flags.matches("RACK#3"));
    EXPECT_TRUE(flags.matches("RACK1#"));
}

TEST(FlagSet, TellsItsObserverOfEveryFlagCreatedAndReleased) {
    std::vector<std::pair<bool, const void*>> seen;
    {
        FlagSet flags;
        // The observer gets true with an address on each add and false with the same address on
        // each release. The empty add is never reported.
        flags.observe([&](bool created, std::size_t bytes, const void* address) {
            EXPECT_GT(bytes, 0u);
            seen.emplace_back(created, address);
        });
        ASSERT_TRUE(flags.add("A"));
        ASSERT_TRUE(flags.add("B"));
        ASSERT_TRUE(flags.add(""));
        EXPECT_TRUE(flags.remove("a"));
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_TRUE(seen[1].first);
    EXPECT_EQ(seen[2], std::make_pair(false, seen[0].second)); // CLEAR A
    // B is still stored when the block ends, and destroying the set reports its release.
    EXPECT_EQ(seen[3], std::make_pair(false, seen[1].second)); // the set goes
}

// A large script sets and tests many flags; each test is a hashed lookup,
// not a walk over every flag set so far (this test would take minutes).
TEST(FlagSet, ManyFlagsAndManyLookups) {
    FlagSet flags;
    constexpr int kFlags = 100000;
    for (int i = 0; i < kFlags; ++i)
        ASSERT_TRUE(flags.add("FLAG" + std::to_string(i)));
    int found = 0;
    for (int i = 0; i < kFlags; ++i)
        found += flags.matches("flag" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(found, kFlags);
    EXPECT_FALSE(flags.matches("FLAG" + std::to_string(kFlags)));
    // FLAG9999# fits FLAG99990 through FLAG99999, so a wildcard lookup also finds the stored
    // names.
    EXPECT_TRUE(flags.matches("FLAG9999#"));
}

} // namespace
} // namespace pellam
