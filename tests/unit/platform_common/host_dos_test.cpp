/*
 * Tests HostDos, which serves DOS drives from host directories named by DOS_DRIVE_<letter>
 * variables in a MapEnvironment, against a temporary tree built by the fixture. Each test builds a
 * HostDos with a chosen host working directory, which fixes the starting drive and its directory.
 * The tests then check drive selection and per-drive current directories, case-insensitive name
 * resolution, text and binary translation, open modes with their DosError codes, write protection,
 * the NUL device, find, rename, remove and replace. The last test covers makeDos, built from an
 * environment and the process directory.
 */
#include "common/host_dos.h"
#include "temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

using platform::DosError;
using platform::FileMode;
using platform::Translation;

// Drive C over <tmp>/c (with SUB, Dir\file.TXT), D over <tmp>/d, E over
// <tmp>/e write-protected, F mapped to a directory that does not exist.
class HostDosTest : public ::testing::Test {
  protected:
    // A ";ro" suffix after the directory makes E write-protected, as OpenErrors shows; F names a
    // directory that is never created, so F is mapped but not ready.
    HostDosTest() {
        tmp.makeDir("c/SUB/Deeper");
        tmp.makeDir("c/Dir");
        tmp.writeFile("c/Dir/file.TXT", "hello");
        tmp.makeDir("d/x");
        tmp.makeDir("e");
        tmp.writeFile("e/KEEP.TXT", "keep");
        env.set("DOS_DRIVE_C", tmp / "c");
        env.set("DOS_DRIVE_D", tmp / "d");
        env.set("DOS_DRIVE_E", tmp / "e;ro");
        env.set("DOS_DRIVE_F", tmp / "missing");
    }
    // The host working directory given here picks the starting drive and that drive's directory.
    HostDos dosIn(const std::string& cwd) { return HostDos(env, cwd); }

    TempDir tmp;
    platform::MapEnvironment env;
};

TEST_F(HostDosTest, StartsOnTheDriveHoldingTheCurrentDirectory) {
    struct Case {
        std::string cwd;
        char drive;
        std::string directory;
    };
    // The drive whose directory holds the working directory becomes current, and the rest of the
    // path, written with backslashes, becomes its directory.
    const Case cases[] = {
        {tmp / "c/SUB/Deeper", 'C', "\\SUB\\Deeper"},
        {tmp / "d", 'D', "\\"},
        {tmp / "d/x", 'D', "\\x"},
        {tmp.path(), 'C', "\\"}, // outside every drive: the root of C
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd);
        HostDos dos = dosIn(c.cwd);
        EXPECT_EQ(dos.currentDrive(), c.drive);
        EXPECT_EQ(dos.currentDirectory(c.drive), c.directory);
    }
}

TEST_F(HostDosTest, LongestDirectoryWinsAndCDefaultsToTheRoot) {
    // D covers tmp and G covers tmp/d, so tmp/d/x lies in both; G's longer directory wins, giving
    // \x on G, while D, not chosen, starts at its root.
    platform::MapEnvironment nested;
    nested.set("DOS_DRIVE_D", tmp.path());
    nested.set("DOS_DRIVE_G", tmp / "d");
    HostDos dos(nested, tmp / "d/x");
    EXPECT_EQ(dos.currentDrive(), 'G');
    EXPECT_EQ(dos.currentDirectory('G'), "\\x");
    // C is "/" when no variable names it.
    EXPECT_EQ(dos.hostPath("C:\\"), "/");
    EXPECT_EQ(dos.currentDirectory('D'), "\\");
}

TEST_F(HostDosTest, PathsResolveCaseInsensitively) {
    HostDos dos = dosIn(tmp / "c/SUB");
    ASSERT_TRUE(dos.selectDrive('D'));
    ASSERT_EQ(dos.changeDirectory("x"), DosError::None);
    struct Case {
        std::string path;
        std::string host;
    };
    // Relative paths use the named drive's own directory: C stays at \SUB from the working
    // directory while D was moved to \x. A "." part and a trailing dot are dropped.
    const Case cases[] = {
        {"C:\\DIR\\FILE.TXT", tmp / "c/Dir/file.TXT"},
        {"c:/dir/file.txt", tmp / "c/Dir/file.TXT"},
        {"C:deeper", tmp / "c/SUB/Deeper"}, // relative to C's own directory
        {"C:..\\Dir", tmp / "c/Dir"},
        {"NEW.Txt", tmp / "d/x/NEW.Txt"}, // a new name keeps its case
        {"..\\y", tmp / "d/y"},
        {"\\Q", tmp / "d/Q"},
        {"C:\\dir\\.\\FILE.TXT.", tmp / "c/Dir/file.TXT"},
        {"C:\\", tmp / "c"},
        {"C:\\..\\..\\..\\outside", tmp / "c/outside"}, // never above the root
        {"..\\..\\..\\..", tmp / "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dos.hostPath(c.path), c.host);
    }
}

TEST_F(HostDosTest, ExactSpellingPreferredOverOtherCases) {
    tmp.writeFile("c/readme", "lower");
    tmp.writeFile("c/README", "upper");
    HostDos dos = dosIn(tmp / "c");
    EXPECT_EQ(dos.hostPath("readme"), tmp / "c/readme");
    EXPECT_EQ(dos.hostPath("README"), tmp / "c/README");
    // With no exact spelling, README wins because 'R' (52h) sorts before 'r' (72h).
    EXPECT_EQ(dos.hostPath("ReadMe"), tmp / "c/README"); // first in byte order
}

TEST_F(HostDosTest, DotDotCannotLeaveTheDrive) {
    tmp.writeFile("secret", "outside the drive");
    HostDos dos = dosIn(tmp / "c");
    // tmp/secret sits just above C's root; ".." at the root stays there, so the file is not found.
    auto opened = dos.open("C:\\..\\secret", FileMode::Read, Translation::Binary);
    EXPECT_EQ(opened.error, DosError::FileNotFound);
    EXPECT_EQ(dos.changeDirectory("..\\.."), DosError::None);
    EXPECT_EQ(dos.currentDirectory('C'), "\\");
    EXPECT_EQ(dos.open("secret", FileMode::Read, Translation::Binary).error,
              DosError::FileNotFound);
}

TEST_F(HostDosTest, NullDeviceReadsEmptyAndSwallowsWrites) {
    HostDos dos = dosIn(tmp / "c");
    // The device works on any drive letter and directory, including the write-protected E, and
    // creates nothing on the host.
    for (const char* name : {"nul", "NUL.TMP", "C:\\SUB\\Nul", "e:nul"}) {
        SCOPED_TRACE(name);
        auto out = dos.open(name, FileMode::Write, Translation::Text);
        ASSERT_EQ(out.error, DosError::None);
        EXPECT_TRUE(out.file->write("discarded\n"));
        EXPECT_TRUE(out.file->close());
        auto in = dos.open(name, FileMode::Read, Translation::Text);
        ASSERT_EQ(in.error, DosError::None);
        std::string line;
        EXPECT_FALSE(in.file->readLine(line));
        EXPECT_EQ(dos.fileSize(name), 0u);
    }
    EXPECT_FALSE(tmp.exists("c/nul"));
    EXPECT_FALSE(tmp.exists("c/NUL.TMP"));
}

TEST_F(HostDosTest, TextModeReadsCrLfAsLfAndStopsAtCtrlZ) {
    // Raw bytes: "one" CR LF is 5, "two" CR "half" LF is 9, CR LF is 2, "last" 4, Ctrl-Z 1,
    // "after" LF 6, 27 in all.
    tmp.writeFile("c/T.TXT", std::string("one\r\ntwo\rhalf\n\r\nlast\x1A"
                                         "after\n",
                                         27));
    HostDos dos = dosIn(tmp / "c");
    auto text = dos.open("t.txt", FileMode::Read, Translation::Text);
    ASSERT_EQ(text.error, DosError::None);
    std::vector<std::string> lines;
    for (std::string line; text.file->readLine(line);)
        lines.push_back(line);
    // Text mode turns CR LF into LF but keeps a lone CR, and Ctrl-Z ends the file.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\rhalf", "", "last"}));

    auto binary = dos.open("T.TXT", FileMode::Read, Translation::Binary);
    ASSERT_EQ(binary.error, DosError::None);
    lines.clear();
    for (std::string line; binary.file->readLine(line);)
        lines.push_back(line);
    // Binary mode splits only at LF and keeps both CR and Ctrl-Z.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r", "two\rhalf", "\r",
                                               "last\x1A"
                                               "after"}));
    EXPECT_EQ(binary.file->size(), 27u);

    auto block = dos.open("T.TXT", FileMode::Read, Translation::Text);
    std::array<std::uint8_t, 64> buffer{};
    std::size_t count = block.file->read(buffer);
    // A block read gets the same translation: the 20 raw bytes before Ctrl-Z give 18 characters,
    // and the next read returns 0.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + count), "one\ntwo\rhalf\n\nlast");
    EXPECT_EQ(block.file->read(buffer), 0u);
    // seek takes a raw byte offset: "one" CR LF is 5 bytes, so offset 5 is the start of "two".
    ASSERT_TRUE(block.file->seek(5)); // raw offset: "two..."
    count = block.file->read(std::span(buffer).first(3));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + count), "two");
}

TEST_F(HostDosTest, TextModeEdgesOfTheFile) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A last line without LF still counts, a CR not followed by LF is kept, Ctrl-Z at the start
    // hides everything, and a lone LF is one empty line.
    const Case cases[] = {
        {"no end", {"no end"}},
        {"cr at the end\r", {"cr at the end\r"}},
        {"\x1A"
         "hidden",
         {}},
        {"", {}},
        {"\n", {""}},
    };
    HostDos dos = dosIn(tmp / "c");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        tmp.writeFile("c/E.TXT", c.bytes);
        auto in = dos.open("E.TXT", FileMode::Read, Translation::Text);
        ASSERT_EQ(in.error, DosError::None);
        std::vector<std::string> lines;
        for (std::string line; in.file->readLine(line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(HostDosTest, WritingInTextModeEndsLinesWithCrLf) {
    HostDos dos = dosIn(tmp / "c");
    auto out = dos.open("Out.Txt", FileMode::Write, Translation::Text);
    ASSERT_EQ(out.error, DosError::None);
    EXPECT_TRUE(out.file->write("a\nb\r\n"));
    EXPECT_TRUE(out.file->close());
    // Every LF gains a CR, even one already after a CR, so "b" CR LF becomes "b" CR CR LF.
    EXPECT_EQ(tmp.readFile("c/Out.Txt"), "a\r\nb\r\r\n");

    // Append finds Out.Txt under another case and writes without translation: 7 bytes plus "c" LF
    // make 9.
    auto more = dos.open("OUT.TXT", FileMode::Append, Translation::Binary);
    ASSERT_EQ(more.error, DosError::None);
    EXPECT_TRUE(more.file->write("c\n"));
    EXPECT_EQ(more.file->size(), 9u);
    EXPECT_TRUE(more.file->close());
    EXPECT_EQ(tmp.readFile("c/Out.Txt"), "a\r\nb\r\r\nc\n");
    EXPECT_FALSE(tmp.exists("c/OUT.TXT")); // appended to the existing file
}

TEST_F(HostDosTest, ReadWriteModeUpdatesInPlace) {
    // Reads and writes share one position: after reading "abc" the write lands at 3 giving
    // "abcXYfgh", "Z!" at 7 extends it to 9 bytes, "Q" goes at 2, and readLine continues from 3.
    tmp.writeFile("c/RW.BIN", "abcdefgh");
    HostDos dos = dosIn(tmp / "c");
    auto rw = dos.open("rw.bin", FileMode::ReadWrite, Translation::Binary);
    ASSERT_EQ(rw.error, DosError::None);
    std::array<std::uint8_t, 3> head{};
    ASSERT_EQ(rw.file->read(head), 3u);
    EXPECT_TRUE(rw.file->write("XY")); // right after what was read
    ASSERT_TRUE(rw.file->seek(7));
    EXPECT_TRUE(rw.file->write("Z!"));
    ASSERT_TRUE(rw.file->seek(2));
    EXPECT_TRUE(rw.file->write("Q"));
    std::string line;
    EXPECT_TRUE(rw.file->readLine(line)); // right after what was written
    EXPECT_EQ(line, "XYfgZ!");
    EXPECT_TRUE(rw.file->close());
    EXPECT_EQ(tmp.readFile("c/RW.BIN"), "abQXYfgZ!");
}

TEST_F(HostDosTest, OpenErrors) {
    HostDos dos = dosIn(tmp / "c");
    struct Case {
        const char* path;
        FileMode mode;
        DosError error;
    };
    // A missing directory or a file used as one gives PathNotFound, a directory opened as a file
    // AccessDenied, an unmapped letter InvalidDrive, a mapped but missing directory NotReady, and
    // any writing mode on E WriteProtect, even CreateNew of a new name.
    const Case cases[] = {
        {"MISSING.TXT", FileMode::Read, DosError::FileNotFound},
        {"MISSING.TXT", FileMode::ReadWrite, DosError::FileNotFound},
        {"NODIR\\X.TXT", FileMode::Write, DosError::PathNotFound},
        {"DIR\\FILE.TXT\\X", FileMode::Read, DosError::PathNotFound},
        {"DIR", FileMode::Read, DosError::AccessDenied},
        {"C:\\", FileMode::Read, DosError::AccessDenied},
        {"dir\\file.txt", FileMode::CreateNew, DosError::FileExists},
        {"H:\\X.TXT", FileMode::Read, DosError::InvalidDrive},
        {"F:\\X.TXT", FileMode::Write, DosError::NotReady},
        {"E:\\NEW.TXT", FileMode::Write, DosError::WriteProtect},
        {"E:\\NEW.TXT", FileMode::CreateNew, DosError::WriteProtect},
        {"E:\\KEEP.TXT", FileMode::Append, DosError::WriteProtect},
        {"E:\\KEEP.TXT", FileMode::ReadWrite, DosError::WriteProtect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto opened = dos.open(c.path, c.mode, Translation::Binary);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(opened.file, nullptr);
    }
    // Failed opens leave nothing behind: no file appears on E and the existing file is unchanged.
    EXPECT_FALSE(tmp.exists("e/NEW.TXT"));
    EXPECT_EQ(tmp.readFile("c/Dir/file.TXT"), "hello");
}

TEST_F(HostDosTest, WriteProtectedDriveCanBeReadAndSearched) {
    HostDos dos = dosIn(tmp / "c");
    auto in = dos.open("E:\\keep.txt", FileMode::Read, Translation::Text);
    ASSERT_EQ(in.error, DosError::None);
    std::string line;
    EXPECT_TRUE(in.file->readLine(line));
    EXPECT_EQ(line, "keep");
    // Reading and find are allowed on E; only changes are refused.
    EXPECT_EQ(dos.find("E:\\*.*").size(), 1u);
    EXPECT_TRUE(dos.driveExists('E'));
    EXPECT_EQ(dos.remove("E:\\KEEP.TXT"), DosError::WriteProtect);
    EXPECT_EQ(dos.rename("E:\\KEEP.TXT", "E:\\GONE.TXT"), DosError::WriteProtect);
    EXPECT_TRUE(tmp.exists("e/KEEP.TXT"));
}

TEST_F(HostDosTest, TheNullDeviceNeedsNoDrive) {
    platform::MapEnvironment none;
    // An empty variable leaves C unmapped, so driveExists is false; the null device still opens
    // while any other name fails with InvalidDrive.
    none.set("DOS_DRIVE_C", "");
    HostDos dos(none, tmp / "c");
    EXPECT_FALSE(dos.driveExists('C'));
    auto out = dos.open("nul", FileMode::Write, Translation::Text);
    ASSERT_EQ(out.error, DosError::None);
    EXPECT_TRUE(out.file->write("discarded\n"));
    EXPECT_EQ(dos.open("FILE.TXT", FileMode::Write, Translation::Text).error,
              DosError::InvalidDrive);
}

// Only regular files are DOS files: a FIFO without a writer would hold the
// open (or a read) forever, a device would feed endless data.
TEST_F(HostDosTest, NonRegularFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((tmp / "c/PIPE.SDR").c_str(), 0600), 0);
    ::symlink("/dev/zero", (tmp / "c/ZERO.SDR").c_str());
    HostDos dos = dosIn(tmp / "c");
    // The FIFO and the link to /dev/zero are refused at open with AccessDenied in each mode, and
    // get no size.
    for (const char* name : {"PIPE.SDR", "ZERO.SDR"}) {
        SCOPED_TRACE(name);
        for (const FileMode mode : {FileMode::Read, FileMode::Write, FileMode::ReadWrite}) {
            const auto opened = dos.open(name, mode, Translation::Text);
            EXPECT_EQ(opened.file, nullptr);
            EXPECT_EQ(opened.error, DosError::AccessDenied);
        }
        EXPECT_EQ(dos.fileSize(name), std::nullopt);
    }
}

TEST_F(HostDosTest, ReplaceGivesTheNewFileTheOldOnesName) {
    HostDos dos = dosIn(tmp / "c");
    tmp.writeFile("c/SAVE.$$$", "new");
    tmp.writeFile("c/Save.Sdr", "old");
    // The target is found case-insensitively and keeps its host spelling Save.Sdr; the source name
    // is gone afterwards, so a second replace gives FileNotFound.
    EXPECT_EQ(dos.replace("SAVE.$$$", "SAVE.SDR"), DosError::None);
    EXPECT_EQ(tmp.readFile("c/Save.Sdr"), "new");
    EXPECT_FALSE(tmp.exists("c/SAVE.$$$"));
    EXPECT_EQ(dos.replace("SAVE.$$$", "SAVE.SDR"), DosError::FileNotFound);
    tmp.writeFile("c/NEXT.$$$", "next");
    EXPECT_EQ(dos.replace("NEXT.$$$", "FRESH.SDR"), DosError::None) << "no old file needed";
    EXPECT_EQ(tmp.readFile("c/FRESH.SDR"), "next");
    tmp.writeFile("e/KEEP.$$$", "x");
    EXPECT_EQ(dos.replace("E:\\KEEP.$$$", "E:\\KEEP.TXT"), DosError::WriteProtect);
    // A directory as the target gives AccessDenied.
    EXPECT_EQ(dos.replace("FRESH.SDR", "SUB"), DosError::AccessDenied);
}

TEST_F(HostDosTest, DrivesThatAreMissingOrNotMapped) {
    HostDos dos = dosIn(tmp / "c");
    struct Case {
        char drive;
        bool exists;
        bool selectable;
        bool hasDirectory;
    };
    // F is mapped to a missing directory: not present and without a directory, yet selectable; H
    // is not mapped and cannot be selected.
    const Case cases[] = {
        {'C', true, true, true},   {'d', true, true, true},    {'E', true, true, true},
        {'F', false, true, false}, {'H', false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        EXPECT_EQ(dos.driveExists(c.drive), c.exists);
        EXPECT_EQ(dos.currentDirectory(c.drive).has_value(), c.hasDirectory);
        EXPECT_EQ(dos.selectDrive(c.drive), c.selectable);
    }
    EXPECT_EQ(dos.currentDrive(), 'F'); // H could not be selected
    // With F current, find sees no files and changing directory reports NotReady.
    EXPECT_EQ(dos.find("*.*").size(), 0u);
    EXPECT_EQ(dos.changeDirectory("\\"), DosError::NotReady);
}

TEST_F(HostDosTest, FindListsMatchesSortedByName) {
    for (const char* name :
         {"MASTER.CFG", "master.fru", "README", "log1.sel", "LOG12.SEL", "a.b.c"})
        tmp.writeFile(std::string("d/") + name, "12345");
    tmp.writeFile("d/x/IN.SEL", "1");
    HostDos dos = dosIn(tmp / "d");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Names sort by byte order, upper case first, and directories such as x are listed too; "*"
    // keeps only names without a dot.
    const Case cases[] = {
        {"*.*", {"LOG12.SEL", "MASTER.CFG", "README", "a.b.c", "log1.sel", "master.fru", "x"}},
        {"*", {"README", "x"}},
        {"*.sel", {"LOG12.SEL", "log1.sel"}},
        {"LOG?.SEL", {"log1.sel"}},
        {"D:\\master.*", {"MASTER.CFG", "master.fru"}},
        {"X\\*.SEL", {"IN.SEL"}},
        {"readme", {"README"}},
        {"NOSUCH\\*.*", {}},
        {"X\\", {}}, // a directory alone names no file
        {"D:", {}},
        {"*.XYZ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<std::string> names;
        for (const auto& entry : dos.find(c.pattern))
            names.push_back(entry.name);
        EXPECT_EQ(names, c.names);
    }
    auto entries = dos.find("*.*");
    ASSERT_EQ(entries.size(), 7u);
    // Index 1 is MASTER.CFG with its 5 bytes; index 6 is the directory x.
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_FALSE(entries[1].directory);
    EXPECT_TRUE(entries[6].directory);
}

TEST_F(HostDosTest, RenameRemoveAndSize) {
    HostDos dos = dosIn(tmp / "c");
    tmp.writeFile("c/OTHER.TXT", "other");
    EXPECT_EQ(dos.fileSize("dir\\FILE.txt"), 5u);
    // A size is given only for regular files: a directory or a missing name gives nullopt.
    EXPECT_EQ(dos.fileSize("DIR"), std::nullopt);
    EXPECT_EQ(dos.fileSize("NOPE"), std::nullopt);
    EXPECT_EQ(dos.rename("DIR\\FILE.TXT", "OTHER.TXT"), DosError::AccessDenied); // never replaces
    EXPECT_EQ(dos.rename("MISSING", "NEW"), DosError::FileNotFound);
    // Moving to another drive is refused with AccessDenied.
    EXPECT_EQ(dos.rename("OTHER.TXT", "D:\\OTHER.TXT"), DosError::AccessDenied);
    EXPECT_EQ(dos.rename("DIR\\FILE.TXT", "Moved.Txt"), DosError::None);
    EXPECT_EQ(tmp.readFile("c/Moved.Txt"), "hello");
    // Renaming to another spelling of the same name leaves only the new spelling on the host.
    EXPECT_EQ(dos.rename("moved.txt", "MOVED.TXT"), DosError::None); // a change of case
    EXPECT_EQ(tmp.readFile("c/MOVED.TXT"), "hello");
    EXPECT_FALSE(tmp.exists("c/Moved.Txt"));
    EXPECT_EQ(dos.remove("moved.txt"), DosError::None);
    EXPECT_FALSE(tmp.exists("c/MOVED.TXT"));
    EXPECT_EQ(dos.remove("moved.txt"), DosError::FileNotFound);
    // Directories cannot be removed this way.
    EXPECT_EQ(dos.remove("SUB"), DosError::AccessDenied);
}

TEST_F(HostDosTest, EachDriveKeepsItsCurrentDirectory) {
    HostDos dos = dosIn(tmp / "c");
    EXPECT_EQ(dos.changeDirectory("sub\\deeper"), DosError::None);
    EXPECT_EQ(dos.changeDirectory("D:\\X"), DosError::None);
    EXPECT_EQ(dos.currentDrive(), 'C'); // changing D's directory keeps drive C
    EXPECT_EQ(dos.currentDirectory('C'), "\\SUB\\Deeper");
    EXPECT_EQ(dos.currentDirectory('D'), "\\x");
    // A failed change, whether the target is missing or is a file, leaves the directory as it was.
    EXPECT_EQ(dos.changeDirectory("NOWHERE"), DosError::PathNotFound);
    EXPECT_EQ(dos.changeDirectory("..\\..\\DIR\\FILE.TXT"), DosError::PathNotFound);
    EXPECT_EQ(dos.currentDirectory('C'), "\\SUB\\Deeper");
    ASSERT_TRUE(dos.selectDrive('d'));
    // Relative names follow the current directory of whichever drive is selected.
    EXPECT_EQ(dos.hostPath("f.txt"), tmp / "d/x/f.txt");
    ASSERT_TRUE(dos.selectDrive('C'));
    EXPECT_EQ(dos.hostPath("f.txt"), tmp / "c/SUB/Deeper/f.txt");
    EXPECT_EQ(dos.changeDirectory(".."), DosError::None);
    EXPECT_EQ(dos.currentDirectory('C'), "\\SUB");
    std::filesystem::remove_all(tmp / "c/SUB");
    EXPECT_EQ(dos.currentDirectory('C'), std::nullopt); // its directory is gone
}

TEST_F(HostDosTest, CreateNewMakesAFreshFileOnce) {
    HostDos dos = dosIn(tmp / "c");
    // CreateNew succeeds only when no file of that name exists in any case, so the second attempt,
    // in lower case, gets FileExists.
    auto first = dos.open("C:\\~CHK0001.TMP", FileMode::CreateNew, Translation::Binary);
    ASSERT_EQ(first.error, DosError::None);
    EXPECT_TRUE(first.file->close());
    EXPECT_EQ(dos.open("c:\\~chk0001.tmp", FileMode::CreateNew, Translation::Binary).error,
              DosError::FileExists);
    EXPECT_EQ(dos.remove("C:\\~CHK0001.TMP"), DosError::None);
}

} // namespace
} // namespace common

namespace common {
namespace {

// With C at the host root, the canonical process directory, with backslashes for slashes, is C's
// directory.
TEST(MakeDos, StartsInTheProcessDirectoryOnDriveC) {
    platform::MapEnvironment env; // C is "/"
    auto dos = makeDos(env);
    std::string expected = std::filesystem::canonical(std::filesystem::current_path()).string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(dos->currentDrive(), 'C');
    EXPECT_EQ(dos->currentDirectory('C'), expected);
}

} // namespace
} // namespace common
