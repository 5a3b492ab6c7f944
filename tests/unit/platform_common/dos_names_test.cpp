/*
 * Checks the DOS name helpers through tables of cases: matchDosPattern for wildcard patterns,
 * isNullDevice for the NUL device, and splitDosPath for breaking a path into drive, absolute flag
 * and parts.
 */
#include "common/dos_names.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(DosPattern, MatchesTheWayDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Case is ignored and the extension is what follows the last dot; a name without a dot has an
    // empty extension, so "*" matches only such names while "*.*" matches every name.
    const Case cases[] = {
        {"*.*", "MASTER.CFG", true},
        {"*.*", "README", true}, // no dot at all
        {"*.*", "a.b.c", true},
        {"*", "README", true},
        {"*", "MASTER.CFG", false},  // "*" has an empty extension
        {"*.SEL", "log1.sel", true}, // case does not matter
        {"*.SEL", "log1.sell", false},
        {"*.SEL", "sel", false},
        {"LOG?.SEL", "LOG1.SEL", true},
        {"LOG?.SEL", "LOG.SEL", true}, // "?" at the end of a part may match nothing
        {"LOG?.SEL", "LOG12.SEL", false},
        {"L?G.SEL", "LG.SEL", false}, // ... but not inside it
        {"LOG??.SEL", "LOG12.SEL", true},
        {"LOG??.SEL", "LOG1.SEL", true},
        {"M*.CFG", "master.cfg", true},
        {"M*.CFG", "other.cfg", false},
        {"*.C", "a.b.c", true}, // the extension is after the last dot
        {"*.B", "a.b.c", false},
        {"MASTER.CFG", "master.cfg", true},
        {"MASTER.CFG", "master.cf", false},
        {"*.?", "x.c", true},
        {"*.?", "x", true},
        {"*.?", "x.cc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
        EXPECT_EQ(matchDosPattern(c.pattern, c.name), c.match);
    }
}

TEST(DosNames, NullDeviceInAnyCaseAndWithAnyExtension) {
    struct Case {
        const char* name;
        bool device;
    };
    // NUL is recognized in any case, with an extension, a trailing dot or a colon, but never as
    // part of a longer base name.
    const Case cases[] = {{"nul", true},   {"NUL", true},       {"Nul.tmp", true},
                          {"NUL:", true},  {"NUL.", true},      {"null", false},
                          {"anul", false}, {"nul2.txt", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNullDevice(c.name), c.device);
    }
}

TEST(DosNames, PathsTakenApart) {
    struct Case {
        const char* path;
        char drive;
        bool absolute;
        std::vector<std::string> parts;
    };
    // The drive letter comes back upper-cased and only a letter counts, so "1:X" is one plain
    // part; both slash kinds separate, repeated separators give no empty parts, and absolute means
    // a separator right after any drive.
    const Case cases[] = {
        {"C:\\A\\B.TXT", 'C', true, {"A", "B.TXT"}},
        {"d:x", 'D', false, {"x"}},
        {"..\\X", 0, false, {"..", "X"}},
        {"\\X\\\\Y\\", 0, true, {"X", "Y"}},
        {"/a/b", 0, true, {"a", "b"}},
        {"E:", 'E', false, {}},
        {"1:X", 0, false, {"1:X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DosPath path = splitDosPath(c.path);
        EXPECT_EQ(path.drive, c.drive);
        EXPECT_EQ(path.absolute, c.absolute);
        EXPECT_EQ(path.parts, c.parts);
    }
}

} // namespace
} // namespace common
