/*
 * Checks the DOS path helpers: applying a typed directory part to a current directory, taking a
 * parent, splitting at the last backslash, checking 8.3 names, and shortening long directories
 * from the left. Most checks run through tables of cases, with SCOPED_TRACE naming the case that
 * failed.
 */
#include "dosfiles/dos_path.h"

#include <gtest/gtest.h>

namespace vantrel::dosfiles {
namespace {

TEST(DosPath, TypedDirectoryPartsAreAppliedAndResolved) {
    struct Case {
        const char* current;
        const char* part;
        const char* result;
    };
    // A part with a drive replaces the current directory. A relative part is appended, "." is
    // dropped, ".." stops at the root, and a doubled backslash collapses into one.
    const Case cases[] = {
        {"C:\\LOGS\\", "OLD\\", "C:\\LOGS\\OLD\\"},
        {"C:\\LOGS\\", "A:\\", "A:\\"},
        {"C:\\LOGS\\", "D:\\X\\Y\\", "D:\\X\\Y\\"},
        {"C:\\LOGS\\", "..\\", "C:\\"},
        {"C:\\", "..\\..\\", "C:\\"},
        {"C:\\LOGS\\", ".\\OLD\\.\\", "C:\\LOGS\\OLD\\"},
        {"C:\\LOGS\\", "OLD\\\\NEW\\", "C:\\LOGS\\OLD\\NEW\\"},
        // Without a drive and ":\" a leading "\" is appended too, and the
        // doubled "\" it makes is resolved.
        {"C:\\LOGS\\", "\\OLD\\", "C:\\LOGS\\OLD\\"},
        {"C:\\A\\B\\", "..\\C\\", "C:\\A\\C\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.part);
        EXPECT_EQ(applyDirectory(c.current, c.part), std::optional<std::string>(c.result));
    }
    EXPECT_EQ(parentDirectory("C:\\LOGS\\OLD\\"), "C:\\LOGS\\");
    // The parent of a root is the root itself.
    EXPECT_EQ(parentDirectory("A:\\"), "A:\\");
}

// The directory part keeps its trailing backslash. With no backslash the directory is empty, and a
// path that ends in a backslash has an empty name.
TEST(DosPath, SplitsAtTheLastBackslash) {
    EXPECT_EQ(splitAtLastBackslash("LOGS\\OLD\\A.SEL").directory, "LOGS\\OLD\\");
    EXPECT_EQ(splitAtLastBackslash("LOGS\\OLD\\A.SEL").name, "A.SEL");
    EXPECT_EQ(splitAtLastBackslash("A.SEL").directory, "");
    EXPECT_EQ(splitAtLastBackslash("C:\\").name, "");
}

TEST(DosPath, NamesFollowTheEightDotThreeRule) {
    struct Case {
        const char* name;
        bool valid;
    };
    // A name allows up to 8 base characters and up to 3 extension characters, and a bare trailing
    // dot is accepted. An empty base, spaces, the listed punctuation, a double dot and an empty
    // name are all refused.
    const Case cases[] = {
        {"A", true},
        {"MASTER.SEL", true},
        {"ABCDEFGH.TXT", true},
        {"ABCDEFGHI.TXT", false},
        {"ABCDEFGHI", false},
        {"NAME.ABCD", false},
        {"NAME.", true},
        {".SEL", false},
        {"MY LOG.SEL", false},
        {"LOG!.SEL", false},
        {"LOG*.SEL", false},
        {"A/B", false},
        {"A;B", false},
        {"A\\B", false},
        {"A..B", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidDosName(c.name), c.valid);
    }
}

// "C:\LOGS\2026\DEC\" has 17 characters. Shortened to width 10, it keeps its last 8 characters
// "026\DEC\" behind "..", so the result is exactly 10 characters.
TEST(DosPath, LongDirectoriesKeepTheirEnd) {
    EXPECT_EQ(shortenFromLeft("C:\\LOGS\\", 10), "C:\\LOGS\\");
    EXPECT_EQ(shortenFromLeft("C:\\LOGS\\2026\\DEC\\", 10), "..026\\DEC\\");
    EXPECT_EQ(shortenFromLeft("C:\\LOGS\\2026\\DEC\\", 10).size(), 10u);
}

} // namespace
} // namespace vantrel::dosfiles
