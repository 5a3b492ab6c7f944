/*
 * Checks how language files are found and how host directories map to drive paths, using a
 * MemoryDos set up per case. languageFilePath prefers the bare name in the current directory, then
 * the name joined to the program directory. It falls back to the bare name when neither exists or
 * no program directory is given. dosDirectoryOf maps an absolute host path to the first drive
 * root, in order, whose host directory contains it as whole names, and yields empty for empty or
 * relative paths.
 */
#include "memory_dos.h"
#include "resources/language_path.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

TEST(LanguageFilePath, CurrentDirectoryFirstThenBesideTheProgram) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* programDir;
        const char* expected;
    };
    const Case cases[] = {
        {"here", {"vivurir.str", "C:\\BIN\\vivurir.str"}, "C:\\BIN", "vivurir.str"},
        {"beside the program", {"C:\\BIN\\vivurir.str"}, "C:\\BIN", "C:\\BIN\\vivurir.str"},
        {"program dir with backslash",
         {"C:\\BIN\\vivurir.str"},
         "C:\\BIN\\",
         "C:\\BIN\\vivurir.str"},
        {"nowhere", {}, "C:\\BIN", "vivurir.str"},
        {"no program dir", {"C:\\BIN\\vivurir.str"}, "", "vivurir.str"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDos dos;
        for (const auto& file : c.files)
            dos.files[file] = Bytes{1};
        EXPECT_EQ(languageFilePath(dos, "vivurir.str", c.programDir), c.expected);
    }
}

TEST(DosDirectoryOf, FirstDriveThatReachesTheHostDirectory) {
    struct Case {
        const char* host;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/vantrel/bin", "C:\\opt\\vantrel\\bin"},
        {"/opt/vantrel/bin/", "C:\\opt\\vantrel\\bin"},
        {"/", "C:\\"},
        {"/srv/data/bin", "C:\\srv\\data\\bin"}, // C: comes first and reaches it too
        {"", ""},
        {"relative/bin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        MemoryDos dos;
        // C: is backed by the host root and D: by /srv/data/, so /srv/data/bin is reachable
        // through both drives.
        dos.hostRoots = {{"C:\\", "/"}, {"D:\\", "/srv/data/"}};
        EXPECT_EQ(dosDirectoryOf(dos, c.host), c.expected);
    }
}

TEST(DosDirectoryOf, OnlyWholeDirectoryNamesMatch) {
    MemoryDos dos;
    dos.hostRoots = {{"D:\\", "/srv/data"}};
    EXPECT_EQ(dosDirectoryOf(dos, "/srv/data/bin"), "D:\\bin");
    EXPECT_EQ(dosDirectoryOf(dos, "/srv/data"), "D:\\");
    // /srv/database starts with /srv/data but not at a directory boundary, so it maps to nothing.
    EXPECT_EQ(dosDirectoryOf(dos, "/srv/database"), "");
}

} // namespace
} // namespace vantrel::test
