// Saving the event table as text and opening such a file back.
#include "../vantrel_lang/memory_dos.h"
#include "../vantrel_resources/fake_dos.h"
#include "sel/saved_file.h"
#include "sel_rig.h"

namespace vantrel::test {
namespace {

// Widths of the five decoded columns, summing to 246. They match the rig's default setup, so saved
// rows line up with the rows the table read.
constexpr std::array<std::int32_t, kDecodedColumns> kWidths{4, 19, 50, 146, 27};

// Cuts a saved file into lines at each CR CR LF and drops the terminators. Text after the last
// terminator is not returned and fails the check below.
std::vector<std::string> split(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // end + 3 steps past the three terminator bytes to the start of the next line.
    for (std::size_t end; (end = bytes.find("\r\r\n", start)) != std::string::npos; start = end + 3)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "every line ends with 0Dh 0Dh 0Ah";
    return lines;
}

struct SavedFileTest : testing::Test {
    // Fills the simulated SEL with `entries` records, reads them decoded or raw into rig.model_,
    // and describes that table in `layout` for saveTable.
    void read(std::uint32_t entries, bool decoded) {
        sim::fillSel(rig.state.sel, entries);
        rig.start();
        ASSERT_EQ(decoded ? rig.readDecoded() : rig.readRaw(), ViewerResult::kOk);
        layout.decoded = decoded;
        layout.columnWidths = kWidths;
    }
    // Puts the column separators into a copy of the row at kWidths, so rows from two models
    // compare as the table shows them.
    std::u16string shown(std::u16string row) const {
        placeColumnSeparators(row, kWidths);
        return row;
    }

    SelRig rig;
    FakeDos dos;
    SavedLayout layout;
};

TEST_F(SavedFileTest, ADecodedTableSavesAndOpensBack) {
    read(3, true);
    // Set after the read so the Free Space line has a known number.
    rig.model_.info.freeBytes = 512;
    ASSERT_EQ(saveTable(dos, "EVENTS.TXT", rig.strings.ui, rig.model_, layout), ViewerResult::kOk);
    const auto lines = split(dos.bytes("EVENTS.TXT"));
    // Six header lines (the sixth empty), the heading line, then one line per row: 6 + 1 + 3 = 10.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "SEL Version: 1.5");
    EXPECT_EQ(lines[1], "Number of Entries: 3");
    EXPECT_TRUE(lines[2].starts_with("Last Addition: "));
    EXPECT_EQ(lines[4], "Free Space: 512 bytes");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6],
              "Num \tTime Stamp \tSensor Type & Number \tEvent Description \tGenerator ID");
    for (std::size_t i = 7; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Four fields at their widths, each followed by a tab, then a 28-character last field: 4 +
        // 19 + 50 + 146 + 4 + 28 = 251.
        EXPECT_EQ(lines[i].size(), 246u + 5);
        EXPECT_EQ(lines[i].find('\t'), 4u);
        // The fourth tab comes after the first four widths and the three earlier tabs: 4 + 19 + 50
        // + 146 + 3 = 222.
        EXPECT_EQ(lines[i].rfind('\t'), 4u + 19 + 50 + 146 + 3);
    }

    SelModel opened;
    SavedLayout found;
    ASSERT_EQ(openSavedFile(dos, "EVENTS.TXT", rig.strings.ui, opened, found), ViewerResult::kOk);
    EXPECT_TRUE(found.decoded);
    // The last column comes back 28 wide, its whole saved field, not the 27 asked for when saving.
    EXPECT_EQ(found.columnWidths, (std::array<std::int32_t, kDecodedColumns>{4, 19, 50, 146, 28}));
    ASSERT_EQ(opened.shownRows, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Only the first 251 characters are compared, the length of each saved row.
        EXPECT_EQ(shown(opened.rows[i]).substr(0, 251), shown(rig.model_.rows[i]));
        // The time order comes back from the text; a time relative to
        // start-up has no number in the text and sorts as the earliest.
        const std::uint64_t original = rig.model_.rowTimes[i];
        EXPECT_EQ(opened.rowTimes[i],
                  original < timeOrderKey(0x20000001) ? timeOrderKey(0) : original);
    }
}

// Each key must be strictly greater than the one before it, so the list as written fixes the whole
// order, ending with 0xFFFFFFFE and then 0xFFFFFFFF.
TEST(TimeOrder, RelativeTimesFirstThenDatesThenUnspecified) {
    const std::uint32_t stamps[] = {0x00000000, 0x00000005, 0x20000000, 0x20000001,
                                    0x41A0C3E0, 0x42000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (std::size_t i = 1; i < std::size(stamps); ++i) {
        SCOPED_TRACE(stamps[i]);
        EXPECT_LT(timeOrderKey(stamps[i - 1]), timeOrderKey(stamps[i]));
    }
}

TEST(TimeOrder, KeysReadBackFromTheTimeStampText) {
    ShippedStrings strings;
    // 12/31/2004 sorts before 01/01/2005 although its text sorts after.
    const std::uint32_t stamps[] = {0x41D5E7FF, 0x41D5E800, 0x20000001, 0xFFFFFFFE};
    for (const std::uint32_t stamp : stamps) {
        SCOPED_TRACE(stamp);
        // Trailing blanks, such as those a column pads its field with, must not change the key.
        EXPECT_EQ(timeKeyOfText(strings.ui, formatTimeStamp(strings.ui, stamp) + u"   "),
                  timeOrderKey(stamp));
    }
    // A relative stamp's text carries no date, so it reads back with the key of stamp 0.
    EXPECT_EQ(timeKeyOfText(strings.ui, formatTimeStamp(strings.ui, 5)), timeOrderKey(0));
    EXPECT_EQ(timeKeyOfText(strings.ui, formatTimeStamp(strings.ui, 0xFFFFFFFF)),
              timeOrderKey(0xFFFFFFFF));
    // Text that does not form a valid date gets the key of 0xFFFFFFFF, the last in order.
    EXPECT_EQ(timeKeyOfText(strings.ui, u"13/45/2004 10:00:00"), timeOrderKey(0xFFFFFFFF));
}

TEST_F(SavedFileTest, ARawTableHasNoHeadingLine) {
    read(2, false);
    ASSERT_EQ(saveTable(dos, "RAW.TXT", rig.strings.ui, rig.model_, layout), ViewerResult::kOk);
    const auto lines = split(dos.bytes("RAW.TXT"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines[6].starts_with("ID: 00 00 Type: 02 ")) << lines[6];
    SelModel opened;
    SavedLayout found;
    ASSERT_EQ(openSavedFile(dos, "RAW.TXT", rig.strings.ui, opened, found), ViewerResult::kOk);
    EXPECT_FALSE(found.decoded);
    ASSERT_EQ(opened.shownRows, 2);
    // A raw row reads back equal to the row that was saved.
    EXPECT_EQ(opened.rows[1], rig.model_.rows[1]);
}

TEST_F(SavedFileTest, SaveFailures) {
    read(2, true);
    dos.failOpenForWrite = true;
    EXPECT_EQ(saveTable(dos, "A.TXT", rig.strings.ui, rig.model_, layout),
              ViewerResult::kFileOpenFailed);
    dos.failOpenForWrite = false;
    dos.put("A.TXT", "the old save");
    // The close of the written file fails, while an earlier save has left A.TXT in place.
    dos.failClose = true;
    EXPECT_EQ(saveTable(dos, "A.TXT", rig.strings.ui, rig.model_, layout),
              ViewerResult::kFileWriteFailed);
    // Written beside it: the old file stays whole, the temporary is gone.
    EXPECT_EQ(dos.bytes("A.TXT"), "the old save");
    EXPECT_EQ(dos.fileCount(), 1u);
    dos.failClose = false;
    // With close working again, the save replaces the old text and leaves no other file behind.
    ASSERT_EQ(saveTable(dos, "A.TXT", rig.strings.ui, rig.model_, layout), ViewerResult::kOk);
    EXPECT_TRUE(dos.bytes("A.TXT").starts_with("SEL Version: 1.5"));
    EXPECT_EQ(dos.fileCount(), 1u);
}

// A saved decoded file of two rows with the widths 2, 3, 4, 5, 6.
std::string savedFile(std::string count, std::string row2 = "12\t123\t1234\t12345\t123456",
                      std::string sixth = "\r") {
    // The sixth line is `sixth` followed by CR LF. The default CR makes it an empty line ending CR
    // CR LF; any other text makes it non-empty.
    const std::string end = "\r\r\n";
    return "SEL Version: 1.5" + end + "Number of Entries: " + count + end +
           "Last Addition: 01/02/2007 10:00:00" + end + "Last Erase: Not specified" + end +
           "Free Space: 100 bytes" + end + sixth + "\r\n" +
           "Num \tTime Stamp \tSensor Type & Number \tEvent Description \tGenerator ID" + end +
           "ab\tcde\tfghi\tjklmn\topqrst" + end + row2 + end;
}

TEST_F(SavedFileTest, OpenFailures) {
    read(1, true);
    const struct {
        const char* what;
        std::string bytes;
        ViewerResult result;
        // Rows the open should leave in the model; a misaligned second row keeps the first.
        std::int32_t rows;
    } cases[] = {
        {"a good file", savedFile("2"), ViewerResult::kOk, 2},
        {"more rows announced than present", savedFile("5"), ViewerResult::kOk, 2},
        {"no entries", savedFile("0"), ViewerResult::kSavedFileEmpty, 0},
        {"entry count unreadable", savedFile("many"), ViewerResult::kNotASavedFile, 0},
        {"entry count beyond a SEL", savedFile("70000"), ViewerResult::kNotASavedFile, 0},
        {"sixth line not empty", savedFile("2", "12\t123\t1234\t12345\t123456", "x"),
         ViewerResult::kNotASavedFile, 0},
        {"a tab moved", savedFile("2", "12\t1234\t234\t12345\t123456"),
         ViewerResult::kSavedRowMisaligned, 1},
        {"a tab missing", savedFile("2", "12\t123\t1234\t12345 123456"),
         ViewerResult::kSavedRowMisaligned, 1},
        {"not a text file at all",
         std::string("\x7F"
                     "ELF\x02\x01",
                     6),
         ViewerResult::kNotASavedFile, 0},
    };
    // Each case overwrites IN.TXT and opens it into a fresh model and layout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dos.put("IN.TXT", c.bytes);
        SelModel opened;
        SavedLayout found;
        EXPECT_EQ(openSavedFile(dos, "IN.TXT", rig.strings.ui, opened, found), c.result);
        EXPECT_EQ(opened.shownRows, c.rows);
        if (c.rows > 0) {
            // Each tab reads back as a blank at its column's end. With widths 2, 3, 4, 5, 6 the
            // first 21 characters are 2+1+3+1+4+1+5+1+3.
            EXPECT_EQ(narrowText(opened.rows[0]).substr(0, 21), "ab cde fghi jklmn opq");
        }
    }
    SelModel opened;
    SavedLayout found;
    // A file that does not exist fails at opening.
    EXPECT_EQ(openSavedFile(dos, "MISSING.TXT", rig.strings.ui, opened, found),
              ViewerResult::kFileOpenFailed);
    // Columns 1 to 4 of 236 + 4 + 5 + 6 = 251 characters: wider than any
    // widths the settings allow (their sum is at most 250, column 0 at
    // least 1 wide, and the last field holds a closing blank).
    std::string wide = savedFile("1");
    // Widens column 1 of the only row from 3 to 236 characters, keeping its tabs.
    wide.replace(wide.find("ab\tcde"), 6, "ab\t" + std::string(236, 'c'));
    dos.put("WIDE.TXT", wide);
    EXPECT_EQ(openSavedFile(dos, "WIDE.TXT", rig.strings.ui, opened, found),
              ViewerResult::kSavedRowsTooWide);
}

// Every file the viewer saves opens again: the widest widths the settings
// allow, and the line ends an editor or a copy may have changed.
TEST_F(SavedFileTest, EveryFileItSavesOpensInEveryLineEndSpelling) {
    // The widths sum to 250, the most the settings allow, so each saved row is 250 + 4 tabs + 1 =
    // 255 characters.
    rig.setup.columnWidths = {4, 19, 50, 150, 27};
    read(3, true);
    layout.columnWidths = rig.setup.columnWidths;
    ASSERT_EQ(saveTable(dos, "WIDE.TXT", rig.strings.ui, rig.model_, layout), ViewerResult::kOk);
    const std::string own = dos.bytes("WIDE.TXT");
    EXPECT_EQ(split(own)[7].size(), 255u);
    const struct {
        const char* what;
        const char* end;
    } spellings[] = {{"CR CR LF", "\r\r\n"}, {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        std::string bytes;
        // Rewrites every line of the viewer's own file with this spelling's line end.
        for (const std::string& line : split(own))
            bytes += line + spelling.end;
        dos.put("COPY.TXT", bytes);
        SelModel opened;
        SavedLayout found{.decoded = true, .columnWidths = layout.columnWidths};
        ASSERT_EQ(openSavedFile(dos, "COPY.TXT", rig.strings.ui, opened, found), ViewerResult::kOk);
        EXPECT_TRUE(found.decoded);
        ASSERT_EQ(opened.shownRows, 3);
        for (std::size_t i = 0; i < 3; ++i) {
            std::u16string row = opened.rows[i];
            placeColumnSeparators(row, layout.columnWidths);
            std::u16string original = rig.model_.rows[i];
            placeColumnSeparators(original, layout.columnWidths);
            // Compared at the saved widths, the opened row matches the original over the whole
            // saved length.
            EXPECT_EQ(row.substr(0, 255), original.substr(0, 255)) << i;
            // Row numbers come back 1-based from column 0 of the file.
            EXPECT_EQ(opened.rowNumbers[i], static_cast<std::int32_t>(i + 1));
        }
    }
}

// A file saved under German opens under English: its header is matched
// against every language the viewer is given.
TEST_F(SavedFileTest, AFileSavedInAnotherLanguageOpens) {
    read(3, true);
    MemoryDos germanDos;
    // Loads the German string file from the language build directory into an in-memory DOS.
    germanDos.files["vivurde.str"] = readHostFile(std::string(LANG_BIN_DIR) + "/vivurde.str");
    StringFile germanFile;
    ASSERT_EQ(germanFile.load(germanDos, "vivurde.str"), StringFileStatus::kOk);
    const UiText german(germanFile);
    ASSERT_EQ(saveTable(dos, "DE.TXT", german, rig.model_, layout), ViewerResult::kOk);
    // The header lines are written in the language passed to saveTable.
    ASSERT_TRUE(dos.bytes("DE.TXT").starts_with("SEL-Version: 1.5\r\r\nAnzahl Eintr"));
    SelModel opened;
    SavedLayout found;
    // With only the English text, the German header is not recognized.
    EXPECT_EQ(openSavedFile(dos, "DE.TXT", rig.strings.ui, opened, found),
              ViewerResult::kNotASavedFile);
    const UiText others[] = {rig.strings.ui, german};
    // Given both languages, the header matches the German set.
    ASSERT_EQ(openSavedFile(dos, "DE.TXT", rig.strings.ui, opened, found, others),
              ViewerResult::kOk);
    EXPECT_TRUE(found.decoded);
    EXPECT_EQ(opened.shownRows, 3);
    EXPECT_EQ(opened.rowNumbers[2], 3);
}

// Column 0 shows a row's number cut to its width; the saved file keeps the
// whole number (column 0 widened for every row) and gives it back.
TEST_F(SavedFileTest, RowNumbersBeyondColumnZeroSurviveSaveAndOpen) {
    // Column 0 is one character wide, so two-digit row numbers are cut in the table.
    rig.setup.columnWidths = {1, 19, 50, 146, 27};
    read(12, true);
    layout.columnWidths = {1, 19, 50, 146, 27};
    EXPECT_EQ(narrowText(rig.model_.rows[11]).substr(0, 1), "1"); // "12" cut
    ASSERT_EQ(saveTable(dos, "LONG.TXT", rig.strings.ui, rig.model_, layout), ViewerResult::kOk);
    const auto lines = split(dos.bytes("LONG.TXT"));
    EXPECT_TRUE(lines[7].starts_with("1 \t")) << lines[7];
    EXPECT_TRUE(lines[18].starts_with("12\t")) << lines[18];
    SelModel opened;
    SavedLayout found{.decoded = true, .columnWidths = layout.columnWidths};
    ASSERT_EQ(openSavedFile(dos, "LONG.TXT", rig.strings.ui, opened, found), ViewerResult::kOk);
    ASSERT_EQ(opened.shownRows, 12);
    // Column 0 keeps the asked width of 1, although the file holds two characters there.
    EXPECT_EQ(found.columnWidths[0], 1);
    // The whole number 12 survives in rowNumbers and through rowNumberOf.
    EXPECT_EQ(opened.rowNumbers[11], 12);
    EXPECT_EQ(rowNumberOf(opened, 11), 12);
    // Laid out at the asked width: the same row as the table showed.
    std::u16string row = opened.rows[11];
    std::u16string original = rig.model_.rows[11];
    placeColumnSeparators(row, layout.columnWidths);
    placeColumnSeparators(original, layout.columnWidths);
    // At the asked widths, the opened row shows the same cut number and text as the original,
    // checked over its first 200 characters.
    EXPECT_EQ(row.substr(0, 200), original.substr(0, 200));
}

} // namespace
} // namespace vantrel::test
