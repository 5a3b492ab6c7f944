/*
 * Runs the file dialog through DialogTest with scripted keys and checks the request it fills in,
 * the messages it raises and the screens captured at chosen key indexes. The expected rows assume
 * the fixture's starting state from the layout picture: the dialog opens in C:\LOGS, which lists
 * APRIL.SEL, MAY.SEL, NOTES.TXT and the subdirectories ARCHIVE and OLD. Individual tests add
 * drives, change the current directory or the BIOS equipment word. run takes the key script and
 * the indexes at which to keep a picture, and returns the UiStatus. fileName and fullPath are set
 * on OK and come back empty on cancel.
 */
#include "dialog_fixture.h"
#include "screen/list_widget.h"

namespace vantrel::screen::test {
namespace {

constexpr std::string_view kInvalidName = "*ERROR* Invalid file name.";
constexpr std::string_view kInvalidHint = "Enter a valid DOS file name (8.3 format).";

TEST_F(DialogTest, RefusesNamesOutsideTheEightDotThreeRule) {
    // Each name breaks the 8.3 rule in a different way: an embedded blank, a nine-character base,
    // a four-character extension, two dots, and a semicolon.
    const char* names[] = {"MY LOG.SEL", "ABCDEFGHI.SEL", "LOG.ABCD", "A..SEL", "X;Y"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        pictures.clear();
        request = DialogRequest{};
        request.mode = DialogMode::kSave;
        // The name's keys and its Enter take indexes 0 through size, so index size + 1 is the next
        // key, read while the error box is waiting.
        const std::size_t boxShown = std::string_view(name).size() + 1;
        // The error box, OK, then a good name: the dialog stayed open in C:\LOGS.
        EXPECT_EQ(run(enter(name) + std::vector{kw::kEnter} + enter("GOOD.SEL"), {boxShown}),
                  UiStatus::kOk);
        EXPECT_EQ(request.fullPath, "C:\\LOGS\\GOOD.SEL");
        ASSERT_EQ(pictures.count(boxShown), 1u);
        EXPECT_TRUE(shows(pictures.at(boxShown), kInvalidName));
        EXPECT_TRUE(shows(pictures.at(boxShown), kInvalidHint));
    }
}

TEST_F(DialogTest, InvalidNameBoxIsTitledError) {
    // "MY LOG.SEL" is ten keys and its Enter is index 10, so picture 11 shows the box as it waits
    // for the OK Enter.
    EXPECT_EQ(run(enter("MY LOG.SEL") + std::vector{kw::kEnter, kw::kEsc}, {11}),
              UiStatus::kCancelled);
    // A centred box of 41 + 4 columns and 2 + 5 rows over the dialog.
    EXPECT_EQ(textBlock(pictures.at(11), Rect{17, 9, 61, 15}), block(R"(
┌───────────────────Error───────────────────┐
│                                           │
│        *ERROR* Invalid file name.         │
│ Enter a valid DOS file name (8.3 format). │
│                                           │
│                  ► OK ◄                   │
└───────────────────────────────────────────┘
)"));
    // The run ends in Esc after the box is closed, so no file name was ever accepted.
    EXPECT_EQ(request.fileName, "");
}

TEST_F(DialogTest, PatternWithStarRefreshesTheFileList) {
    // "*.TXT" plus Enter is 6 keys, so picture 6 shows the refreshed list. "OLD\\*.S*" plus Enter
    // adds 9 more keys, so picture 15 shows the move into OLD.
    EXPECT_EQ(run(enter("*.TXT") + enter("OLD\\*.S*") + std::vector{kw::kEsc}, {6, 15}),
              UiStatus::kCancelled);
    const FakeScreen& txt = pictures.at(6);
    EXPECT_EQ(fileRows(txt), (std::vector<std::string>{"NOTES.TXT"}));
    EXPECT_EQ(line(txt, 7, 23, 67), "*.TXT");
    EXPECT_EQ(line(txt, 8, 12, 66), "C:\\LOGS\\");
    // A directory part with the pattern moves the dialog there.
    const FakeScreen& old = pictures.at(15);
    EXPECT_EQ(fileRows(old), (std::vector<std::string>{"JAN.SEL"}));
    EXPECT_EQ(line(old, 7, 23, 67), "*.S*");
    EXPECT_EQ(line(old, 8, 12, 66), "C:\\LOGS\\OLD\\");
    // A pattern only refreshes the lists, so after the final Esc no path was set.
    EXPECT_EQ(request.fullPath, "");
}

TEST_F(DialogTest, SaveOverAnExistingFileAsksFirst) {
    request.mode = DialogMode::kSave;
    // MAY.SEL: question, Tab to Cancel, Enter; then again with OK.
    EXPECT_EQ(run(enter("MAY.SEL") + std::vector{kw::kTab, kw::kEnter} + enter("MAY.SEL") +
                      std::vector{kw::kEnter},
                  {0, 8, 10}),
              UiStatus::kOk);
    EXPECT_TRUE(shows(pictures.at(8), "File exists, overwrite?"));
    // The question's area shows the dialog again.
    const Rect lists{12, 9, 68, 19};
    // After Cancel the list area matches the first picture, so the question box was removed and
    // what was under it drawn again.
    EXPECT_EQ(textBlock(pictures.at(10), lists), textBlock(pictures.at(0), lists));
    EXPECT_FALSE(shows(pictures.at(10), "File exists, overwrite?"));
    EXPECT_EQ(line(pictures.at(10), 5, 10, 70),
              "┌────────────────────────── Open ───────────────────────────┐");
    EXPECT_EQ(request.fileName, "MAY.SEL");
    EXPECT_EQ(request.fullPath, "C:\\LOGS\\MAY.SEL");
}

TEST_F(DialogTest, SaveToANewFileDoesNotAsk) {
    request.mode = DialogMode::kSave;
    request.title = " Save ";
    EXPECT_EQ(run(enter("JUNE.SEL")), UiStatus::kOk);
    EXPECT_EQ(request.fileName, "JUNE.SEL");
    EXPECT_EQ(request.fullPath, "C:\\LOGS\\JUNE.SEL");
}

TEST_F(DialogTest, SaveFromTheFileListAsksAndCancelReturnsToTheList) {
    request.mode = DialogMode::kSave;
    // Tab to the list, Down to MAY.SEL, Enter: question; Esc; Down, Enter: question; OK.
    EXPECT_EQ(
        run({kw::kTab, kw::kDown, kw::kEnter, kw::kEsc, kw::kDown, kw::kEnter, kw::kEnter}, {3, 4}),
        UiStatus::kOk);
    EXPECT_TRUE(shows(pictures.at(3), "File exists, overwrite?"));
    EXPECT_FALSE(shows(pictures.at(4), "File exists, overwrite?"));
    EXPECT_EQ(request.fullPath, "C:\\LOGS\\NOTES.TXT");
}

TEST_F(DialogTest, OpenChoosesFromTheFileList) {
    // Down from APRIL.SEL selects MAY.SEL, and picture 2 is taken before the Enter is read.
    EXPECT_EQ(run({kw::kTab, kw::kDown, kw::kEnter}, {2}), UiStatus::kOk);
    // Moving the selection copied the name into the edit box.
    EXPECT_EQ(line(pictures.at(2), 7, 23, 67), "MAY.SEL");
    EXPECT_EQ(request.fileName, "MAY.SEL");
    EXPECT_EQ(request.fullPath, "C:\\LOGS\\MAY.SEL");
}

TEST_F(DialogTest, OpenNeedsAnExistingFile) {
    // "JUNE.SEL" does not exist, so picture 9, taken after its Enter, shows the error. The next
    // Enter closes it, and APRIL.SEL then opens.
    EXPECT_EQ(run(enter("JUNE.SEL") + std::vector{kw::kEnter} + enter("APRIL.SEL"), {9}),
              UiStatus::kOk);
    EXPECT_TRUE(shows(pictures.at(9), "*ERROR* File was not found."));
    EXPECT_EQ(request.fullPath, "C:\\LOGS\\APRIL.SEL");
}

TEST_F(DialogTest, TypedPathsAreResolved) {
    struct Case {
        const char* typed;
        const char* fullPath;
        const char* fileName;
    };
    // Paths are resolved against C:\LOGS: ".." climbs a level, while "." and doubled backslashes
    // drop out. Letter case is kept as typed, so the lower-case entry yields a lower-case path.
    const Case cases[] = {
        {"OLD\\JAN.SEL", "C:\\LOGS\\OLD\\JAN.SEL", "JAN.SEL"},
        {"..\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"C:\\LOGS\\.\\OLD\\\\JAN.SEL", "C:\\LOGS\\OLD\\JAN.SEL", "JAN.SEL"},
        {"c:\\logs\\old\\..\\may.sel", "c:\\logs\\may.sel", "may.sel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        request = DialogRequest{};
        EXPECT_EQ(run(enter(c.typed)), UiStatus::kOk);
        EXPECT_EQ(request.fullPath, c.fullPath);
        EXPECT_EQ(request.fileName, c.fileName);
    }
}

TEST_F(DialogTest, MissingNamesAndDirectoriesKeepTheOldDirectory) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // Each entry fails in a different way, and each run still ends with "MAY.SEL" resolving under
    // C:\LOGS, which shows that a failed entry never changed the directory. "MAY." counts as
    // having no name, and an unknown drive letter reports the path as not found.
    const Case cases[] = {
        {"OLD\\", "No file name entered, please enter file name."},
        {"C:", "No file name entered, please enter file name."},
        {"MAY.", "No file name entered, please enter file name."},
        {"NOWHERE\\A.SEL", "*ERROR* Path was not found."},
        {"Q:\\A.SEL", "*ERROR* Path was not found."},
        {"OLD\\NONE.SEL", "*ERROR* File was not found."},
        {"OLD\\MY LOG.SEL", "*ERROR* Invalid file name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        request = DialogRequest{};
        pictures.clear();
        const std::size_t message = std::string_view(c.typed).size() + 1;
        EXPECT_EQ(run(enter(c.typed) + std::vector{kw::kEnter} + enter("MAY.SEL"), {message}),
                  UiStatus::kOk);
        ASSERT_EQ(pictures.count(message), 1u);
        EXPECT_TRUE(shows(pictures.at(message), c.message));
        EXPECT_EQ(request.fullPath, "C:\\LOGS\\MAY.SEL");
    }
    // An empty edit box ignores Enter.
    request = DialogRequest{};
    EXPECT_EQ(run({kBackspace, kw::kEnter, kw::kEsc}), UiStatus::kCancelled);
}

TEST_F(DialogTest, DirectoryListEntersSubdirectoriesAndGoesBack) {
    // Tab Tab to the directories; Down Down to OLD, Enter; Left to the
    // files, Enter on JAN.SEL.
    EXPECT_EQ(
        run({kw::kTab, kw::kTab, kw::kDown, kw::kDown, kw::kEnter, kw::kLeft, kw::kEnter}, {5}),
        UiStatus::kOk);
    const FakeScreen& old = pictures.at(5);
    EXPECT_EQ(line(old, 8, 12, 66), "C:\\LOGS\\OLD\\");
    EXPECT_EQ(fileRows(old), (std::vector<std::string>{"JAN.SEL"}));
    EXPECT_EQ(directoryRows(old), (std::vector<std::string>{"..", "A:", "C:"}));
    EXPECT_EQ(request.fullPath, "C:\\LOGS\\OLD\\JAN.SEL");

    // ".." reaches the root, which has no "..".
    request = DialogRequest{};
    // Right moves from the file list to the directory list, whose first row is "..". Enter climbs
    // to C:\, and Tab returns to the edit box for the name; picture 3 is taken at that Tab.
    EXPECT_EQ(
        run(std::vector{kw::kTab, kw::kRight, kw::kEnter, kw::kTab} + enter("AUTOEXEC.BAT"), {3}),
        UiStatus::kOk);
    EXPECT_EQ(directoryRows(pictures.at(3)), (std::vector<std::string>{"LOGS", "A:", "C:"}));
    EXPECT_EQ(fileRows(pictures.at(3)), (std::vector<std::string>{"AUTOEXEC.BAT"}));
    EXPECT_EQ(line(pictures.at(3), 8, 12, 66), "C:\\");
    EXPECT_EQ(request.fullPath, "C:\\AUTOEXEC.BAT");
}

TEST_F(DialogTest, DiskettesComeFromTheEquipmentWord) {
    struct Case {
        const char* name;
        std::uint16_t equipment;
        std::vector<std::string> drives;
    };
    // Only the diskette rows depend on the equipment word: B: appears only for two diskettes, and
    // A: is listed even when none are reported. C: and E: come from the fake DOS drives.
    const Case cases[] = {
        {"one diskette", kOneDiskette, {"A:", "C:", "E:"}},
        {"two diskettes", kTwoDiskettes, {"A:", "B:", "C:", "E:"}},
        {"none reported", kNoDiskette, {"A:", "C:", "E:"}},
    };
    dos.addDrive('E');
    // With "\\" as the current directory and LOGS added, the dialog opens at C:\, so the directory
    // list starts with LOGS and has no "..".
    dos.currentDir = "\\";
    dos.addDirectory("C:\\LOGS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bios = FakeBios{c.equipment};
        EXPECT_EQ(run({kw::kEsc}, {0}), UiStatus::kCancelled);
        std::vector<std::string> expected{"LOGS"};
        expected.insert(expected.end(), c.drives.begin(), c.drives.end());
        EXPECT_EQ(directoryRows(pictures.at(0)), expected);
    }
}

TEST_F(DialogTest, SelectableDrivesAreListedAndTheCurrentDriveStays) {
    // D: is not ready and Z: is an extra drive; both still appear among the listed drives.
    dos.addDrive('D', {false, true, platform::DosError::None});
    dos.addDrive('Z');
    // Directories: .., ARCHIVE, OLD, A:, C:, D:; Enter on D: (not ready); OK; Esc.
    EXPECT_EQ(run({kw::kTab, kw::kTab, kw::kDown, kw::kDown, kw::kDown, kw::kDown, kw::kDown,
                   kw::kEnter, kw::kEnter, kw::kEsc},
                  {7, 8, 9}),
              UiStatus::kCancelled);
    EXPECT_EQ(directoryRows(pictures.at(7)),
              (std::vector<std::string>{"..", "ARCHIVE", "OLD", "A:", "C:", "D:", "Z:"}));
    EXPECT_TRUE(shows(pictures.at(8), "*ERROR* Unable to access drive."));
    EXPECT_EQ(line(pictures.at(9), 8, 12, 66), "C:\\LOGS\\");
    EXPECT_EQ(dos.currentDrive(), 'C');
    ASSERT_FALSE(dos.selections.empty());
    // The last drive selection made through DOS was C, so the failed attempt on D did not leave
    // another drive current.
    EXPECT_EQ(dos.selections.back(), 'C');
}

TEST_F(DialogTest, DrivesAreCheckedBeforeTheDialogMovesThere) {
    struct Case {
        const char* name;
        FakeDos::Drive drive;
        DialogMode mode;
        const char* message;
        const char* directory;
    };
    // A write-protected drive is refused only when saving, since opening needs just read access; a
    // not-ready drive is refused in both modes.
    const FakeDos::Drive protectedDrive{true, false, platform::DosError::None};
    const FakeDos::Drive notReady{false, true, platform::DosError::None};
    const Case cases[] = {
        {"protected, save", protectedDrive, DialogMode::kSave, "*ERROR* Drive Write Protected.",
         "C:\\LOGS\\"},
        {"protected, open", protectedDrive, DialogMode::kOpen, nullptr, "A:\\"},
        {"not ready, open", notReady, DialogMode::kOpen, "*ERROR* Unable to access drive.",
         "C:\\LOGS\\"},
        {"not ready, save", notReady, DialogMode::kSave, "*ERROR* Unable to access drive.",
         "C:\\LOGS\\"},
        {"writable, save", FakeDos::Drive{}, DialogMode::kSave, nullptr, "A:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dos.addDrive('A', c.drive);
        dos.addFile("A:\\OLD.SEL");
        request = DialogRequest{};
        request.mode = c.mode;
        pictures.clear();
        // Directories: .., ARCHIVE, OLD, A:; Enter; (OK the message); Esc.
        std::vector keys{kw::kTab, kw::kTab, kw::kDown, kw::kDown, kw::kDown, kw::kEnter};
        if (c.message != nullptr) {
            keys.push_back(kw::kEnter);
        }
        keys.push_back(kw::kEsc);
        // Picture 6 is taken at the key after the Enter on A:. The last index is the final Esc,
        // whose directory line shows where the dialog ended up.
        EXPECT_EQ(run(keys, {6, keys.size() - 1}), UiStatus::kCancelled);
        if (c.message != nullptr) {
            EXPECT_TRUE(shows(pictures.at(6), c.message));
        }
        EXPECT_EQ(line(pictures.at(keys.size() - 1), 8, 12, 66), c.directory);
    }
}

TEST_F(DialogTest, EscapeOrEndOfInputCancelsAndRestoresTheScreen) {
    struct Case {
        const char* name;
        std::vector<platform::KeyWord> keys;
    };
    const Case cases[] = {
        {"Esc in the edit box", typed("NEW.SEL") + std::vector{kw::kEsc}},
        {"Esc in the file list", {kw::kTab, kw::kDown, kw::kEsc}},
        {"Esc in the directory list", {kw::kTab, kw::kTab, kw::kEsc}},
        {"input ends in the edit box", typed("NEW.SEL")},
        {"input ends in the file list", {kw::kTab, kw::kDown}},
        {"input ends in the directory list", {kw::kTab, kw::kTab}},
        {"input ends in a message box", typed("MY LOG.SEL") + std::vector{kw::kEnter}},
    };
    const std::map<std::uint8_t, char> legend{{0x17, '.'}, {0x70, 'S'}};
    // The screen is captured once before any run; every case, including those where input ends
    // inside a message box, must restore both the text and the attributes exactly.
    const std::string before = textBlock(device, Rect{0, 0, 79, 24});
    const std::string beforeAttrs = attrBlock(device, Rect{0, 0, 79, 24}, legend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request = DialogRequest{};
        request.fileName = "STALE.SEL";
        request.fullPath = "C:\\STALE.SEL";
        EXPECT_EQ(run(c.keys), UiStatus::kCancelled);
        EXPECT_EQ(request.fileName, "");
        EXPECT_EQ(request.fullPath, "");
        // When the script runs out the reader keeps returning end of input, and at most two such
        // reads are allowed per run.
        EXPECT_LE(readsPastEnd, 2u);
        EXPECT_EQ(textBlock(device, Rect{0, 0, 79, 24}), before);
        EXPECT_EQ(attrBlock(device, Rect{0, 0, 79, 24}, legend), beforeAttrs);
    }
}

TEST_F(DialogTest, OwnersListKeepsItsFocusAndStaysUnderTheDialog) {
    // The caller's full-screen list holds the focus before the dialog opens. Pictures 1 and 2 must
    // show the dialog's frame over it, and afterwards the list must have the focus again.
    ListShape shape;
    shape.frame = Rect{0, 2, 79, 23};
    shape.colours.normal = 0x17;
    std::unique_ptr<ListWidget> table;
    ASSERT_EQ(ListWidget::create(screen, std::move(shape), table), UiStatus::kOk);
    table->setRows({"event 1", "event 2"});
    table->giveFocus();
    // Tab to the file list, Tab to the directories, picture, Esc.
    EXPECT_EQ(run({kw::kTab, kw::kTab, kw::kEsc}, {1, 2}), UiStatus::kCancelled);
    for (const std::size_t index : {1u, 2u}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(line(pictures.at(index), 5, 10, 70),
                  "┌────────────────────────── Open ───────────────────────────┐");
    }
    EXPECT_EQ(screen.desk().focus(), table.get());
    EXPECT_TRUE(table->focused());
}

TEST_F(DialogTest, UnknownCurrentDirectoryCancelsWithTheMessage) {
    // Without a known current directory the dialog shows only the path message, never its own
    // "File Name:" box, and the Enter that closes the message cancels.
    dos.currentDir.reset();
    EXPECT_EQ(run({kw::kEnter}, {0}), UiStatus::kCancelled);
    EXPECT_TRUE(shows(pictures.at(0), "*ERROR* Path was not found."));
    EXPECT_FALSE(shows(pictures.at(0), "File Name:"));
}

TEST_F(DialogTest, InsertSwitchesTheMarkOnTheFrame) {
    // 0x52E0 is the same Insert key word as kInsert in the edit line tests. Picture 1, taken
    // before Home is read, already shows the overwrite mark on the bottom frame, and the mode
    // outlives the dialog.
    EXPECT_EQ(run({0x52E0, kw::kHome, ch('X'), kw::kEsc}, {1}), UiStatus::kCancelled);
    EXPECT_EQ(line(pictures.at(1), 20, 62, 68), " |OVR|");
    EXPECT_TRUE(screen.desk().overwriteMode());
}

TEST_F(DialogTest, CallerTextsReplaceTheBuiltInOnes) {
    request.title = " Save Log ";
    request.pattern = "*.SEL";
    request.texts.nameLabel = "Name:";
    request.texts.fileListTitle = " Logs ";
    request.texts.helpLine = "Pick a log.";
    request.texts.noName = "Type a name.";
    // Both Enters act on "*.SEL", which is a pattern, so they only refresh the list. That is why
    // picture 1 must not show the caller's noName text.
    EXPECT_EQ(run({kw::kEnter, kw::kEnter, kw::kEsc}, {0, 1}), UiStatus::kCancelled);
    const FakeScreen& shot = pictures.at(0);
    // The shorter "Name:" label still leaves the edit box at column 23, so the pattern follows six
    // blanks.
    EXPECT_EQ(line(shot, 7, 12, 67), "Name:      *.SEL");
    EXPECT_TRUE(shows(shot, "─ Save Log ─"));
    EXPECT_TRUE(shows(shot, "─ Logs ─"));
    EXPECT_TRUE(shows(shot, "─ Directories ─"));
    EXPECT_EQ(line(shot, 24, 1, 78), "Pick a log.");
    EXPECT_EQ(fileRows(shot), (std::vector<std::string>{"APRIL.SEL", "MAY.SEL"}));
    // "*.SEL" in the edit box is a pattern: Enter refreshes, nothing else.
    EXPECT_FALSE(shows(pictures.at(1), "Type a name."));

    DialogRequest defaults;
    // applyDialogDefaults fills a fresh request with the built-in texts that the other tests find
    // on screen.
    applyDialogDefaults(defaults);
    EXPECT_EQ(defaults.title, " Open ");
    EXPECT_EQ(defaults.pattern, "*.*");
    EXPECT_EQ(defaults.texts.overwriteMark, " |OVR| ");
    EXPECT_EQ(defaults.texts.insertMark, " |INS| ");
    EXPECT_EQ(defaults.texts.directoryListTitle, " Directories ");
    EXPECT_EQ(defaults.texts.pathNotFound, "*ERROR* Path was not found.");
    EXPECT_EQ(defaults.texts.overwriteQuestion, "File exists, overwrite?");
    EXPECT_EQ(defaults.texts.fileNotFound, "*ERROR* File was not found.");
    EXPECT_EQ(defaults.texts.invalidName, "*ERROR* Invalid file name.");
    EXPECT_EQ(defaults.texts.noName, "No file name entered, please enter file name.");
}

} // namespace
} // namespace vantrel::screen::test
