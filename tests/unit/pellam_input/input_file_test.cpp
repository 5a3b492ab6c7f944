/*
 * Tests LibFunct::openInput and FileRecord over files held in the fake DOS. The tests cover the
 * size limit, the per-line content checks made in ReadChecked mode, the silent failure codes for
 * empty, missing and uncreatable files, Write mode, line reading and rewinding. They also cover
 * the PATH search done by findInputFile. The fixture's open() stores content as INPUT.FRU and
 * opens it as input.fru, so the fixture tests rely on the fake file system matching names without
 * regard to letter case.
 */
#include "console/lib_funct.h"
#include "fake_platform.h"

#include <gtest/gtest.h>
#include <string>

namespace pellam {
namespace {

// `lines` lines of 63 'A' and a line feed: 64 bytes each.
std::string filledFile(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i)
        text += std::string(63, 'A') + "\n";
    return text;
}

class InputFileTest : public ::testing::Test {
  protected:
    ErrorCode open(const std::string& content, OpenMode mode = OpenMode::ReadChecked) {
        rig.dos.put("INPUT.FRU", content);
        return lib.openInput("input.fru", record, mode);
    }

    test::Rig rig;
    LibFunct lib{rig.run};
    FileRecord record;
};

TEST_F(InputFileTest, SizeLimitIsOneMegabyte) {
    // 16384 lines of 64 bytes make exactly 1,048,576 bytes, the largest size accepted. One byte
    // more is refused in both read modes, which leaves the record closed and prints the size
    // error.
    const std::string limit = filledFile(16384);
    ASSERT_EQ(limit.size(), 1'048'576u);
    EXPECT_EQ(open(limit), ErrorCode::kSuccess);
    EXPECT_TRUE(record.isOpen());
    EXPECT_EQ(rig.out.text(), "");

    for (const OpenMode mode : {OpenMode::ReadChecked, OpenMode::Read}) {
        FileRecord other;
        rig.dos.put("BIG.FRU", limit + "A");
        EXPECT_EQ(lib.openInput("BIG.FRU", other, mode), ErrorCode::kAlreadyReported);
        EXPECT_FALSE(other.isOpen());
        EXPECT_EQ(rig.out.take(), "Error, invalid file size.  FRU, SDR and CFG files must be less "
                                  "than 300 KBytes\n");
    }
}

TEST_F(InputFileTest, ContentChecks) {
    struct Case {
        const char* name;
        std::string content;
        ErrorCode result;
        const char* message;
    };
    const std::string visible254(254, 'x');
    // Ctrl-Z (1Ah) is allowed only as the very last byte; NUL and 80h are refused while 7Fh
    // passes. A line may take 255 bytes counting its line end: 254 characters plus LF pass, 254
    // plus CR LF fail, and a final line without a line end may hold 255. On one line a bad
    // character is reported before the length, but across lines the first failing line decides the
    // message.
    const Case cases[] = {
        {"plain lines", "_LF_NAME 'x'\r\n\tTAB\r\nlast", ErrorCode::kSuccess, ""},
        {"ctrl-z as last byte", "A\r\nB\r\n\x1A", ErrorCode::kSuccess, ""},
        {"ctrl-z inside", "A\r\nB\x1A\r\nC\r\n", ErrorCode::kAlreadyReported,
         "Error, an invalid character was found on line 2\n"},
        {"byte 80h", "A\nB\nC\x80\n", ErrorCode::kAlreadyReported,
         "Error, an invalid character was found on line 3\n"},
        {"nul byte", std::string("A\0", 2) + "\n", ErrorCode::kAlreadyReported,
         "Error, an invalid character was found on line 1\n"},
        {"byte 7Fh", "A\x7F\n", ErrorCode::kSuccess, ""},
        {"254 characters with CR LF", "A\n" + visible254 + "\r\n", ErrorCode::kAlreadyReported,
         "Error, line 2 is too long.  Lines lengths must be 255 characters or less\n"},
        {"254 characters with LF", "A\n" + visible254 + "\n", ErrorCode::kSuccess, ""},
        {"255 characters at the end", std::string(255, 'x'), ErrorCode::kSuccess, ""},
        {"256 characters at the end", "A\n" + std::string(256, 'x'), ErrorCode::kAlreadyReported,
         "Error, line 2 is too long.  Lines lengths must be 255 characters or less\n"},
        {"bad character beats length on one line", std::string(300, 'x') + "\x01\n",
         ErrorCode::kAlreadyReported, "Error, an invalid character was found on line 1\n"},
        {"first failing line decides", std::string(300, 'x') + "\nA\x01\n",
         ErrorCode::kAlreadyReported,
         "Error, line 1 is too long.  Lines lengths must be 255 characters or less\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileRecord r;
        rig.dos.put("CASE.SDR", c.content);
        EXPECT_EQ(lib.openInput("CASE.SDR", r, OpenMode::ReadChecked), c.result);
        // A refused file is expected to be left closed, and an accepted one open.
        EXPECT_EQ(r.isOpen(), c.result == ErrorCode::kSuccess);
        EXPECT_EQ(rig.out.take(), c.message);
    }
}

TEST_F(InputFileTest, ContentIsCheckedOnlyInCheckedMode) {
    // Read mode does not apply the content check that refuses byte 80h in ReadChecked mode, so
    // this file opens with no message.
    EXPECT_EQ(open("A\x80\n", OpenMode::Read), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(InputFileTest, EmptyFilesGiveSilent274ExceptForWriting) {
    // An empty file fails in both read modes with kAlreadyReported yet prints nothing, whereas
    // Write mode creates MASTER.ATE even though no such file was put.
    EXPECT_EQ(open("", OpenMode::ReadChecked), ErrorCode::kAlreadyReported);
    EXPECT_EQ(open("", OpenMode::Read), ErrorCode::kAlreadyReported);
    EXPECT_FALSE(record.isOpen());
    EXPECT_EQ(rig.out.text(), "");
    EXPECT_EQ(lib.openInput("MASTER.ATE", record, OpenMode::Write), ErrorCode::kSuccess);
    ASSERT_TRUE(record.isOpen());
    record.file()->write("_SDR\n");
    record.close();
    // The written line feed is stored as CR LF.
    EXPECT_EQ(rig.dos.contents("MASTER.ATE"), "_SDR\r\n");
}

TEST_F(InputFileTest, MissingFileGives261WithoutMessage) {
    for (const OpenMode mode : {OpenMode::Read, OpenMode::ReadChecked}) {
        EXPECT_EQ(lib.openInput("NONE.CFG", record, mode), ErrorCode::kInputOpenFailed);
    }
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(InputFileTest, OpenedFileStartsAtItsFirstLine) {
    ASSERT_EQ(open("first\r\nsecond\r\n", OpenMode::Read), ErrorCode::kSuccess);
    // A fresh open starts with no lines counted and a clear cursor. readLine turns CR LF into a
    // single LF and counts each line; past the end it returns false and leaves the line empty.
    EXPECT_EQ(record.lineCount, 0u);
    EXPECT_FALSE(record.cursor);
    ASSERT_TRUE(record.readLine());
    EXPECT_EQ(record.line, "first\n");
    ASSERT_TRUE(record.readLine());
    EXPECT_EQ(record.line, "second\n");
    EXPECT_EQ(record.lineCount, 2u);
    EXPECT_FALSE(record.readLine());
    EXPECT_EQ(record.line, "");
}

TEST_F(InputFileTest, LongLinesOfUncheckedFilesComeInPieces) {
    // Without the checks, a long line is delivered in pieces of at most 255 bytes: the
    // 300-character line arrives as 255 'x', then the other 45 with the line feed.
    ASSERT_EQ(open(std::string(300, 'x') + "\nB\n", OpenMode::Read), ErrorCode::kSuccess);
    ASSERT_TRUE(record.readLine());
    EXPECT_EQ(record.line, std::string(255, 'x'));
    ASSERT_TRUE(record.readLine());
    EXPECT_EQ(record.line, std::string(45, 'x') + "\n");
}

TEST_F(InputFileTest, RewindStartsOverWithTheLineCount) {
    ASSERT_EQ(open("one\ntwo\n", OpenMode::Read), ErrorCode::kSuccess);
    ASSERT_TRUE(record.readLine());
    ASSERT_TRUE(record.readLine());
    // Setting the cursor by hand shows that rewind clears it along with the line count.
    record.cursor = 2;
    ASSERT_TRUE(record.rewind());
    EXPECT_EQ(record.lineCount, 0u);
    EXPECT_FALSE(record.cursor);
    ASSERT_TRUE(record.readLine());
    EXPECT_EQ(record.line, "one\n");
    EXPECT_EQ(record.lineCount, 1u);
}

TEST_F(InputFileTest, AFileThatCannotBeCreatedGives261) {
    rig.dos.failOpen("MASTER.ATE");
    EXPECT_EQ(lib.openInput("MASTER.ATE", record, OpenMode::Write), ErrorCode::kInputOpenFailed);
    EXPECT_FALSE(record.isOpen());
    EXPECT_EQ(rig.out.text(), "");
}

TEST(FindInputFile, SearchesTheCurrentDirectoryThenPath) {
    struct Case {
        const char* name;
        const char* path; // null: no PATH variable
        const char* file; // where the file is
        const char* lookFor;
        std::optional<std::string> found;
    };
    // The current directory, where C:\MASTER.CFG sits, is tried first. Otherwise each entry of a
    // DOS list split at ';' or a host list split at ':' is tried in turn, with empty entries
    // skipped. Each entry is joined to the name with a backslash unless it already ends in a
    // separator, so "/opt" gives "/opt\x.sdr". A name containing a directory is tried only as
    // given, never along PATH.
    const Case cases[] = {
        {"current directory first", "C:\\TOOLS", "C:\\MASTER.CFG", "master.cfg", "master.cfg"},
        {"dos path list", "C:\\DOS;C:\\TOOLS\\", "C:\\TOOLS\\BOARD.FRU", "board.fru",
         "C:\\TOOLS\\board.fru"},
        {"single dos directory", "C:\\TOOLS", "C:\\TOOLS\\BOARD.FRU", "board.fru",
         "C:\\TOOLS\\board.fru"},
        {"host path list", "/usr/bin:/opt/pellam/", "C:\\OPT\\PELLAM\\BOARD.FRU", "board.fru",
         "/opt/pellam/board.fru"},
        {"empty entries are skipped", "::/opt", "C:\\OPT\\X.SDR", "x.sdr", "/opt\\x.sdr"},
        {"not on the path", "C:\\DOS;C:\\BIN", "C:\\TOOLS\\BOARD.FRU", "board.fru", std::nullopt},
        {"no PATH variable", nullptr, "C:\\TOOLS\\BOARD.FRU", "board.fru", std::nullopt},
        {"a name with a directory is not searched", "C:\\TOOLS", "C:\\TOOLS\\SUB\\B.FRU",
         "sub\\b.fru", std::nullopt},
        {"a name with a directory is found as given", "", "C:\\TOOLS\\B.FRU", "tools\\b.fru",
         "tools\\b.fru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Rig rig;
        if (c.path)
            rig.env.set("PATH", c.path);
        rig.dos.put(c.file, "x");
        EXPECT_EQ(findInputFile(rig.dos, rig.env, c.lookFor), c.found);
    }
}

} // namespace
} // namespace pellam
