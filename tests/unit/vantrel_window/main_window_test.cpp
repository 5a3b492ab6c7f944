/*
 * Drives the viewer's main window end to end through WindowRig: each test hands rig.run a list of
 * key words and the key indices at which screen shots are taken, then compares regions of those
 * text or attribute shots, the window state, the menu enable states and the requests the simulated
 * board received. Script turns menu choices into key lists and keeps track of the menu-bar title
 * the last command left selected, so a chain of choices needs only the Right presses between
 * titles. Shot indices come from Script::mark, so a shot shows the screen while the window waits
 * for the key at that index. Board faults and host files are set up on the rig before run, and
 * most cases build a fresh rig so that nothing carries over between them.
 */
#include "window_rig.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using screen::Rect;
using screen::test::block;

// Short names for the navigation keys the scripts below press most often.
constexpr platform::KeyWord kRight = kw::kRight;
constexpr platform::KeyWord kDown = kw::kDown;
constexpr platform::KeyWord kEnter = kw::kEnter;

// Count of titles on the menu bar (File, SEL, View, Help); Script::open moves between them modulo
// this count, since Right wraps from the last title back to the first.
constexpr int kTitles = 4;

// Loads a host file byte for byte into a string, so a saved events file can be edited as text
// before it is handed to the rig's simulated disk.
std::string readText(const std::string& path) {
    const Bytes bytes = readHostFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Keys for the menus. The bar keeps its selected title between commands
// (File at first), so the script keeps it too.
class Script {
  public:
    // Right to the title, Enter: its drop-down opens.
    Script& open(int title) {
        // Right presses from the current title to the wanted one. Adding kTitles keeps the left
        // operand from going negative, because a negative % result cast to size_t would become a
        // huge count. From File (0) to Help (3): (3 - 0 + 4) % 4 = 3 presses; from Help back to
        // File: (0 - 3 + 4) % 4 = 1 press, wrapping past the end.
        keys_.insert(keys_.end(), static_cast<std::size_t>((title - title_ + kTitles) % kTitles),
                     kRight);
        // Enter on the selected title opens its drop-down, with its first item highlighted.
        keys_.push_back(kEnter);
        // The next open counts its Right presses from this title, matching the bar, which keeps
        // its selection after the command ends.
        title_ = title;
        return *this;
    }
    // Moves down within an open menu; the separators in the drop-downs are not counted, because
    // choose(kSel, 3) lands on Sort in the SEL drop-down shot even though a separator sits above
    // it.
    Script& downs(int count) {
        keys_.insert(keys_.end(), static_cast<std::size_t>(count), kDown);
        return *this;
    }
    // Enter picks the highlighted item, or presses the default button (OK) in a dialog.
    Script& enter() { return add({kEnter}); }
    // The item `downs` below the first of the title's drop-down.
    Script& choose(int title, int downCount) { return open(title).downs(downCount).enter(); }
    // Sort by column k: SEL, Sort (below the separator), then the column.
    Script& sort(int column) { return choose(1, 3).downs(column).enter(); }
    // Appends raw keys such as a typed file name or Tab for moving between dialog buttons; the
    // title count stays as it was, so these keys must not move the bar.
    Script& add(const std::vector<platform::KeyWord>& keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        return *this;
    }
    // Where the next key will be read.
    std::size_t mark() const { return keys_.size(); }
    // The whole key list so far, as rig.run takes it; Script itself is never passed to the rig.
    const std::vector<platform::KeyWord>& keys() const { return keys_; }

  private:
    // Starts on File, the title the bar selects when the window opens.
    int title_ = 0;
    // Every key queued so far in reading order; its size is what mark returns.
    std::vector<platform::KeyWord> keys_;
};

// Column k of a decoded row at the default widths.
std::u16string columnText(std::u16string_view row, int column) {
    // Widths of the five decoded columns as the window lays them out by default, each followed by
    // one separator character.
    constexpr std::array<std::size_t, kDecodedColumns> kWidths{4, 19, 50, 146, 27};
    std::size_t start = 0;
    // Column start = sum of the earlier widths plus one separator each; column 2 starts at 4 + 1 +
    // 19 + 1 = 25, column 3 at 25 + 50 + 1 = 76.
    for (int k = 0; k < column; ++k)
        start += kWidths[static_cast<std::size_t>(k)] + 1;
    // substr stops at the end of the row, so a short row gives a shorter text instead of throwing.
    return std::u16string(row.substr(start, kWidths[static_cast<std::size_t>(column)]));
}

// Title indices in bar order, as Script::open expects them.
constexpr int kFile = 0, kSel = 1, kView = 2, kHelp = 3;

// With no keys the only shot is index 0, taken when the window first waits for input, after the
// SEL is read at start-up.
TEST(MainWindow, StartsWithTheSelInTheTableAndRowOneInTheInfoWindow) {
    WindowRig rig;
    // The shot list {0} asks for the screen as the window first waits for a key.
    EXPECT_EQ(rig.run({}, {0}), LoopEnd::kExit);
    // Full 80 by 25 text screen: title frame, menu bar, the first ten decoded rows, the info
    // window showing row 1 and the hint line for the menu bar.
    EXPECT_EQ(rig.shots[0], block(R"(
╔═════════════════════════════ Vantrel Ver 1.1 ════════════════════════════════╗
 File  SEL  View  Help                                                          
┌────┬───────────────────┬──────────────────────────────────────────────────┬──┐
│Num │Time Stamp         │Sensor Type & Number                              │Ev│
├────┼───────────────────┼──────────────────────────────────────────────────┼──┤
│1   │10/24/2026 06:04:05│Event Logging Disabled #02h                       │Lo█
│2   │Before clock set   │System Boot Initiated #05h                        │In░
│3   │Before clock set   │Power Supply #0Dh                                 │Pr░
│4   │Before clock set   │System Event #03h                                 │Ti░
│5   │10/24/2026 06:14:05│System Event #03h                                 │Ti░
│6   │10/24/2026 06:14:26│System Firmware Progress #04h                     │Sy░
│7   │10/24/2026 06:14:39│System Firmware Progress #04h                     │Sy░
│8   │10/24/2026 06:14:40│System Firmware Progress #04h                     │Sy░
│9   │10/24/2026 06:14:41│System Firmware Progress #04h                     │Sy░
│10  │10/24/2026 06:14:45│System Firmware Progress #04h                     │Sy░
└█░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░┘
┌──────────────────────────────────────────────────────────────────────────────┐
│NUM               :1                                                          │
│TIME STAMP        :10/24/2026 06:04:05                                        │
│SENSOR TYPE & NUM :Event Logging Disabled #02h                                │
│GENERATOR ID      :BMC (LUN/channel byte 00h), channel 0                      │
│EVENT DESCRIPTION :Log area reset/cleared - asserted                          │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
 Left/Right: choose a menu  Enter: open it  Tab: go to the event table          
)"));
    // Attribute shot of the same screen, one letter per cell laid out like the text shot; it pins
    // the colours of the menu bar, the selected row, the scroll bars and the frames.
    EXPECT_EQ(rig.attrShots[0], block(R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
SSSSSbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
................................................................................
................................................................................
................................................................................
.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbh
...............................................................................h
...............................................................................h
...............................................................................h
...............................................................................h
...............................................................................h
...............................................................................h
...............................................................................h
...............................................................................h
...............................................................................h
.hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh.
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.
)"));
    // With rows in the table, Save and Sort are enabled from the start.
    EXPECT_TRUE(rig.menuStates[command::kSave]);
    EXPECT_TRUE(rig.menuStates[command::kSort]);
}

// Each drop-down and submenu as it opens under its title.
TEST(MainWindow, OpensEveryMenu) {
    // One menu to open: a trace label, the keys that open it, the screen area compared and the
    // text expected there.
    struct Case {
        const char* what;
        std::vector<platform::KeyWord> keys;
        // Inclusive corners as left column, top row, right column, bottom row; Rect{0, 1, 30, 8}
        // compares 31 columns of rows 1 to 8, which is why its expected block has eight lines.
        Rect area;
        const char* expected;
    };
    // The submenu cases open the parent drop-down, move down and press Enter, so the parent stays
    // drawn behind the submenu.
    const Case cases[] = {
        {"file", Script().open(kFile).keys(), Rect{0, 1, 30, 8}, R"(
 File  SEL  View  Help         
┌────────────┐───────────┬─────
│ Open...    │ p         │Senso
│ Save As... │ ──────────┼─────
├────────────┤ 6 06:04:05│Event
│ Exit       │ ock set   │Syste
└────────────┘ ock set   │Power
│              ock set   │Syste
)"},
        {"SEL", Script().open(kSel).keys(), Rect{0, 1, 40, 9}, R"(
 File  SEL  View  Help                   
┌────┬┌─────────────────┐┬───────────────
│Num ││ Reload          │ Sensor Type & N
├────┼│ SEL Information │ ───────────────
│1   ││ Clear SEL...    │ Event Logging D
│2   │├─────────────────┤ System Boot Ini
│3   ││ Sort            │ Power Supply #0
│4   │└─────────────────┘ System Event #0
│5   │1                   System Event #0
)"},
        {"sort", Script().open(kSel).downs(3).enter().keys(), Rect{0, 1, 50, 14}, R"(
 File  SEL  View  Help                             
┌────┬┌─────────────────┐┬─────────────────────────
│Num ││ Reload          │ Sensor Type & Number     
├────┼│ SEL Information │ ─────────────────────────
│1   ││ Clear SEL...    │ Event Logging Disabled #0
│2   │├─────────────────┤ System Boot Initiated #05
│3   ││ Sort            │ Power Supply #0Dh        
│4   │└────────┌────────────────┐Event #03h        
│5   │1        │ By Number      │ vent #03h        
│6   │10/24/202│ By Time Stamp  │ irmware Progress 
│7   │10/24/202│ By Sensor      │ irmware Progress 
│8   │10/24/202│ By Description │ irmware Progress 
│9   │10/24/202│ Generator ID   │ irmware Progress 
│10  │10/24/202└────────────────┘ irmware Progress 
)"},
        {"view", Script().open(kView).keys(), Rect{0, 1, 40, 8}, R"(
 File  SEL  View  Help                   
┌────┬─────┌──────────────────┐──────────
│Num │Time │ Hide Info Window │  Type & N
├────┼─────│ Hex Mode         │ ─────────
│1   │10/24│ Resolution       │ Logging D
│2   │Befor└──────────────────┘  Boot Ini
│3   │Before                    Supply #0
│4   │Before clock set   │System Event #0
)"},
        {"resolution", Script().open(kView).downs(2).enter().keys(), Rect{0, 1, 50, 10}, R"(
 File  SEL  View  Help                             
┌────┬─────┌──────────────────┐────────────────────
│Num │Time │ Hide Info Window │  Type & Number     
├────┼─────│ Hex Mode         │ ───────────────────
│1   │10/24│ Resolution       │ Logging Disabled #0
│2   │Befor└─────────┌──────────────────┐tiated #05
│3   │Before         │ Low (25 Rows)    │ h        
│4   │Before clock se│ High (Most Rows) │ h        
│5   │10/24/2026 06:1└──────────────────┘ h        
│6   │10/24/2026 06:14                    Progress 
)"},
        {"help", Script().open(kHelp).keys(), Rect{0, 1, 40, 6}, R"(
 File  SEL  View  Help                   
┌────┬───────────┌─────────────┐─────────
│Num │Time Stamp │ Help Topics │ Type & N
├────┼───────────│ About       │ ────────
│1   │10/24/2026 └─────────────┘ ogging D
│2   │Before clock               Boot Ini
)"},
    };
    // Each case gets a fresh rig so the bar starts on File, as Script assumes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        // The shot at keys.size() is taken after every key is used, with the menu still open and
        // waiting for input.
        rig.run(c.keys, {c.keys.size()});
        EXPECT_EQ(rig.screenTextOf(c.keys.size(), c.area), block(c.expected));
    }
}

// The rows' first columns after each sort, then after sorting back by number.
TEST(MainWindow, SortsByEveryColumn) {
    // A column to sort by and the first ten table rows expected after that sort.
    struct Case {
        int column;
        const char* expected;
    };
    // Column 1 puts the 'Before clock set' rows first and compares real times, so 01/05/1987 comes
    // before 10/24/2026; column 3 puts a description starting with a space first, because it
    // compares as text.
    const Case cases[] = {
        {1, R"(
│47  │Before clock set   │System Boot Initiated #05h                        │In█
│2   │Before clock set   │System Boot Initiated #05h                        │In░
│3   │Before clock set   │Power Supply #0Dh                                 │Pr░
│4   │Before clock set   │System Event #03h                                 │Ti░
│44  │Before clock set   │System Boot Initiated #05h                        │In░
│45  │01/05/1987 18:48:33│System Boot Initiated #05h                        │In░
│1   │10/24/2026 06:04:05│Event Logging Disabled #02h                       │Lo░
│5   │10/24/2026 06:14:05│System Event #03h                                 │Ti░
│6   │10/24/2026 06:14:26│System Firmware Progress #04h                     │Sy░
│7   │10/24/2026 06:14:39│System Firmware Progress #04h                     │Sy░
)"},
        {2, R"(
│23  │10/24/2026 07:55:45│Critical Interrupt #0Bh                           │PC█
│24  │10/24/2026 07:55:46│Critical Interrupt #0Bh                           │PC░
│35  │10/24/2026 08:27:28│Drive Slot #60h                                   │St░
│36  │10/24/2026 08:27:29│Drive Slot #61h                                   │St░
│1   │10/24/2026 06:04:05│Event Logging Disabled #02h                       │Lo░
│50  │11/02/2026 08:14:50│Event Logging Disabled #02h                       │SE░
│18  │10/24/2026 07:37:25│Fan #51h                                          │Lo░
│19  │10/24/2026 07:38:25│Fan #51h                                          │Lo░
│37  │10/24/2026 08:27:30│Fan #58h                                          │Re░
│20  │10/24/2026 07:54:05│Memory #0Ah                                       │Co░
)"},
        {3, R"(
│38  │10/24/2026 08:27:31│Power Supply #0Dh                                 │ T█
│22  │10/24/2026 07:54:07│Memory #0Ah                                       │Co░
│20  │10/24/2026 07:54:05│Memory #0Ah                                       │Co░
│27  │10/24/2026 07:57:27│Processor #08h                                    │FR░
│30  │10/24/2026 08:10:45│Physical Security #0Ch                            │Ge░
│31  │10/24/2026 08:15:45│Physical Security #0Ch                            │Ge░
│28  │10/24/2026 07:59:05│Watchdog 2 #01h                                   │Ha░
│44  │Before clock set   │System Boot Initiated #05h                        │In░
│2   │Before clock set   │System Boot Initiated #05h                        │In░
│47  │Before clock set   │System Boot Initiated #05h                        │In░
)"},
        {4, R"(
│11  │10/24/2026 06:14:46│POST Error #04h                                   │Un█
│6   │10/24/2026 06:14:26│System Firmware Progress #04h                     │Sy░
│7   │10/24/2026 06:14:39│System Firmware Progress #04h                     │Sy░
│8   │10/24/2026 06:14:40│System Firmware Progress #04h                     │Sy░
│9   │10/24/2026 06:14:41│System Firmware Progress #04h                     │Sy░
│10  │10/24/2026 06:14:45│System Firmware Progress #04h                     │Sy░
│12  │10/24/2026 06:14:57│Processor #08h                                    │Pr░
│49  │11/02/2026 08:14:35│System Firmware Progress #04h                     │Sy░
│1   │10/24/2026 06:04:05│Event Logging Disabled #02h                       │Lo░
│2   │Before clock set   │System Boot Initiated #05h                        │In░
)"},
    };
    // Each column gets its own rig and script, so every sort starts from the start-up order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        WindowRig rig;
        Script script;
        // Marks taken right after each sort, so the shots show the table sorted by the column and
        // then sorted back by number.
        const std::size_t sorted = script.sort(c.column).mark();
        // The Script still counts from SEL here, so the second sort needs no Right presses.
        const std::size_t back = script.sort(0).mark();
        // Shot 0 is the start-up table the sort back by number must reproduce.
        rig.run(script.keys(), {0, sorted, back});
        // Rows 5 to 14 are the ten table rows below the header, including the scroll bar in the
        // last column.
        EXPECT_EQ(rig.screenTextOf(sorted, Rect{0, 5, 79, 14}), block(c.expected));
        // Sorting by number restores exactly the order the SEL was read in.
        EXPECT_EQ(rig.screenTextOf(back, Rect{0, 5, 79, 14}),
                  rig.screenTextOf(0, Rect{0, 5, 79, 14}));
        // Every row in order by the column (its time for column 1), beyond
        // the rows the screen shows.
        const SelModel& model = rig.state.model;
        // More than 40 rows, so the check below covers rows the screen never shows.
        ASSERT_GT(model.shownRows, 40);
        // Sorts again by the column, in a second run with a new Script, before the whole model is
        // walked.
        rig.run(Script().sort(c.column).keys());
        for (std::size_t r = 1; r < model.rows.size(); ++r) {
            // Time stamps are compared through rowTimes because their text (MM/DD/YYYY, or 'Before
            // clock set') does not order by time.
            if (c.column == 1)
                EXPECT_LE(model.rowTimes[r - 1], model.rowTimes[r]) << r;
            else
                EXPECT_LE(columnText(model.rows[r - 1], c.column),
                          columnText(model.rows[r], c.column))
                    << r;
        }
    }
}

// Hex Mode is the second View item; choosing it twice switches to raw rows and back.
TEST(MainWindow, RawModeShowsTheRecordBytesAndMovesTheInfoWindowDown) {
    WindowRig rig;
    Script script;
    // Each choose ends with the bar back on View, so the second choose needs no Right presses.
    const std::size_t raw = script.choose(kView, 1).mark();
    const std::size_t decoded = script.choose(kView, 1).mark();
    rig.run(script.keys(), {raw, decoded});
    // Raw mode shows 16 record rows of hex bytes and moves the info window down to three rows,
    // wrapping the selected record's bytes over two lines.
    EXPECT_EQ(rig.screenTextOf(raw, Rect{0, 1, 79, 24}), block(R"(
 File  SEL  View  Help                                                          
┌──────────────────────────────────────────────────────────────────────────────┐
│ID: 00 00 Type: 02 Time: 55 4A DC 6A Gen: 20 00 Rev: 04 SType: 10 SNum: 02 Dir█
│ID: 01 00 Type: 02 Time: 08 00 00 00 Gen: 20 00 Rev: 04 SType: 1D SNum: 05 Dir░
│ID: 02 00 Type: 02 Time: 09 00 00 00 Gen: 20 00 Rev: 04 SType: 08 SNum: 0D Dir░
│ID: 03 00 Type: 02 Time: 0E 00 00 00 Gen: 20 00 Rev: 04 SType: 12 SNum: 03 Dir░
│ID: 04 00 Type: 02 Time: AD 4C DC 6A Gen: 20 00 Rev: 04 SType: 12 SNum: 03 Dir░
│ID: 05 00 Type: 02 Time: C2 4C DC 6A Gen: 01 00 Rev: 04 SType: 0F SNum: 04 Dir░
│ID: 06 00 Type: 02 Time: CF 4C DC 6A Gen: 01 00 Rev: 04 SType: 0F SNum: 04 Dir░
│ID: 07 00 Type: 02 Time: D0 4C DC 6A Gen: 01 00 Rev: 04 SType: 0F SNum: 04 Dir░
│ID: 08 00 Type: 02 Time: D1 4C DC 6A Gen: 01 00 Rev: 04 SType: 0F SNum: 04 Dir░
│ID: 09 00 Type: 02 Time: D5 4C DC 6A Gen: 01 00 Rev: 04 SType: 0F SNum: 04 Dir░
│ID: 0A 00 Type: 02 Time: D6 4C DC 6A Gen: 01 00 Rev: 03 SType: 0F SNum: 04 Dir░
│ID: 0B 00 Type: 02 Time: E1 4C DC 6A Gen: 01 00 Rev: 04 SType: 07 SNum: 08 Dir░
│ID: 0C 00 Type: 02 Time: BD 5A DC 6A Gen: 20 00 Rev: 04 SType: 01 SNum: 32 Dir░
│ID: 0D 00 Type: 02 Time: 35 5B DC 6A Gen: 20 00 Rev: 04 SType: 01 SNum: 32 Dir░
│ID: 0E 00 Type: 02 Time: 4D 5C DC 6A Gen: 20 00 Rev: 04 SType: 01 SNum: 33 Dir░
│ID: 0F 00 Type: 02 Time: B1 5C DC 6A Gen: 20 00 Rev: 04 SType: 02 SNum: 43 Dir░
└█░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░┘
┌──────────────────────────────────────────────────────────────────────────────┐
│ID: 00 00 Type: 02 Time: 55 4A DC 6A Gen: 20 00 Rev: 04 SType: 10 SNum: 02 Di █
│r/EvType: 6F Data: 02 FF FF                                                   ░
└──────────────────────────────────────────────────────────────────────────────┘
 Left/Right: choose a menu  Enter: open it  Tab: go to the event table          
)"));
    // The second switch must bring decoded mode back, not leave the window raw.
    EXPECT_TRUE(rig.state.decodedMode) << "decoded again after the second switch";
    // Back in decoded mode, the table frame ends on row 15 again with the info window right below
    // it.
    EXPECT_EQ(rig.screenTextOf(decoded, Rect{0, 15, 79, 16}), block(R"(
└█░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░┘
┌──────────────────────────────────────────────────────────────────────────────┐
)"));
}

// Hide Info Window is the first View item; choosing it twice hides the window and then shows it
// again.
TEST(MainWindow, InfoWindowHidesAndShowsAgain) {
    WindowRig rig;
    Script script;
    const std::size_t hidden = script.choose(kView, 0).mark();
    const std::size_t shown = script.choose(kView, 0).mark();
    rig.run(script.keys(), {hidden, shown});
    // With the info window hidden, the table grows to row 23 and shows rows 10 to 18 as well.
    EXPECT_EQ(rig.screenTextOf(hidden, Rect{0, 14, 79, 24}), block(R"(
│10  │10/24/2026 06:14:45│System Firmware Progress #04h                     │Sy░
│11  │10/24/2026 06:14:46│POST Error #04h                                   │Un░
│12  │10/24/2026 06:14:57│Processor #08h                                    │Pr░
│13  │10/24/2026 07:14:05│Temperature #32h                                  │Up░
│14  │10/24/2026 07:16:05│Temperature #32h                                  │Up░
│15  │10/24/2026 07:20:45│Temperature #33h                                  │Up░
│16  │10/24/2026 07:22:25│Voltage #43h                                      │Lo░
│17  │10/24/2026 07:22:26│Voltage #41h                                      │Up░
│18  │10/24/2026 07:37:25│Fan #51h                                          │Lo░
└█░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░┘
 Left/Right: choose a menu  Enter: open it  Tab: go to the event table          
)"));
    // Shown again, the table ends on row 15 and the info window shows row 1 again, as at start-up.
    EXPECT_EQ(rig.screenTextOf(shown, Rect{0, 14, 79, 24}), block(R"(
│10  │10/24/2026 06:14:45│System Firmware Progress #04h                     │Sy░
└█░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░┘
┌──────────────────────────────────────────────────────────────────────────────┐
│NUM               :1                                                          │
│TIME STAMP        :10/24/2026 06:04:05                                        │
│SENSOR TYPE & NUM :Event Logging Disabled #02h                                │
│GENERATOR ID      :BMC (LUN/channel byte 00h), channel 0                      │
│EVENT DESCRIPTION :Log area reset/cleared - asserted                          │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
 Left/Right: choose a menu  Enter: open it  Tab: go to the event table          
)"));
    EXPECT_TRUE(rig.state.infoWindowVisible);
}

// Dialogs opened from the menus: SEL Information is the second SEL item, About the second Help
// item, Help Topics the first.
TEST(MainWindow, ShowsTheSelInformationAndTheAboutBox) {
    struct Case {
        const char* what;
        std::vector<platform::KeyWord> keys;
        Rect area;
        const char* expected;
    };
    // The SEL information box shows 50 entries, the count the other tests rely on for the board's
    // SEL.
    const Case cases[] = {
        {"SEL information", Script().choose(kSel, 1).keys(), Rect{10, 7, 69, 17}, R"(
re clock╔════════════ SEL Information ═════════════╗        
re clock║                                          ║        
4/2026 0║SEL Version        : 1.5                  ║        
4/2026 0║Entries            : 50                   ║        
4/2026 0║Last Addition      : 11/02/2026 08:14:50  ║        
4/2026 0║Last Erase         : 10/24/2026 06:04:05  ║        
4/2026 0║Free Space (Bytes) : 7392                 ║        
4/2026 0║                                          ║        
░░░░░░░░║                  ► OK ◄                  ║ ░░░░░░░
────────╚══════════════════════════════════════════╝ ───────
                                                            
)"},
        {"about", Script().choose(kHelp, 1).keys(), Rect{10, 7, 69, 17}, R"(
re clock set   │Power Supply #0Dh                           
re clock╔═════════════════ About ══════════════════╗        
4/2026 0║                                          ║        
4/2026 0║             Vantrel Ver 1.1              ║        
4/2026 0║          BMC IPMI Version 1.50           ║        
4/2026 0║                                          ║        
4/2026 0║ System Event Log viewer for IPMI servers ║        
4/2026 0║                                          ║        
░░░░░░░░║                  ► OK ◄                  ║ ░░░░░░░
────────╚══════════════════════════════════════════╝ ───────
                                                            
)"},
        {"help", Script().choose(kHelp, 0).keys(), Rect{0, 0, 79, 24}, R"(
╔═════════════════════════════ Vantrel Ver 1.1 ════════════════════════════════╗
 File  SEL  View  Help                                                          
┌────┬───────────────────┬──────────────────────────────────────────────────┬──┐
│Num╔═════════════════════════════Vantrel Help═════════════════════════════╗│Ev│
├───║┌────────────────────────────── Topics ──────────────────────────────┐║ ──┤
│1  ║│Reading the event log                                               █║ Lo█
│2  ║│Keys                                                                ░║ In░
│3  ║│Menus                                                               ░║ Pr░
│4  ║│Sorting                                                             ░║ Ti░
│5  ║└────────────────────────────────────────────────────────────────────┘║ Ti░
│6  ║┌────────────────────────────────────────────────────────────────────┐║ Sy░
│7  ║│The viewer reads the System Event Log (SEL) of the board's          █║ Sy░
│8  ║│management controller (BMC) when it starts and shows one row per    ░║ Sy░
│9  ║│event. The table has five columns: the event number, the time stamp,░║ Sy░
│10 ║│the sensor type and number, the event description and the generator ░║ Sy░
└█░░║│(the controller or software that logged the event).                 ░║ ░░┘
┌───║│                                                                    ░║ ──┐
│NUM║│While the log is read a progress box shows how far it has come.     ░║   │
│TIM║│Records that the viewer cannot decode (an unsupported event message ░║   │
│SEN║│revision or an unknown record type) are skipped in decoded mode and ░║   │
│GEN║└────────────────────────────────────────────────────────────────────┘║   │
│EVE╚══════════════════════════════════════════════════════════════════════╝   │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
 Up/Down: choose a topic  Tab: scroll the text  Esc: close help                 
)"},
    };
    // Each dialog is still open when the last shot is taken, so the comparison shows it over the
    // table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        rig.run(c.keys, {c.keys.size()});
        EXPECT_EQ(rig.screenTextOf(c.keys.size(), c.area), block(c.expected));
    }
}

// Clear SEL... is the third SEL item; the dialog's default button is OK, so one more Enter
// confirms.
TEST(MainWindow, ClearAsksFirstAndEmptiesTheTableOnOk) {
    WindowRig rig;
    Script script;
    const std::size_t asked = script.choose(kSel, 2).mark();
    const std::size_t cleared = script.enter().mark();
    rig.run(script.keys(), {asked, cleared});
    // The confirmation dialog, with OK highlighted as the default.
    EXPECT_EQ(rig.screenTextOf(asked, Rect{10, 8, 69, 16}), block(R"(
re clock set   │System Event #03h                           
4/2╔═══════════════════════════════════════════════════╗    
4/2║                                                   ║    
4/2║ Do you really want to clear the System Event Log? ║    
4/2║                                                   ║    
4/2║                ► OK ◄    Cancel                   ║    
4/2╚═══════════════════════════════════════════════════╝    
░░░░                                                     ░░░
────────────────────────────────────────────────────────────
)"));
    // After the clear, the table and info window are empty but their frames and headers stay.
    EXPECT_EQ(rig.screenTextOf(cleared, Rect{0, 2, 79, 24}), block(R"(
┌────┬───────────────────┬──────────────────────────────────────────────────┬──┐
│Num │Time Stamp         │Sensor Type & Number                              │Ev│
├────┼───────────────────┼──────────────────────────────────────────────────┼──┤
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└█░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░┘
┌──────────────────────────────────────────────────────────────────────────────┐
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
 Left/Right: choose a menu  Enter: open it  Tab: go to the event table          
)"));
    // Two Clear SEL requests reach the board, one to start the erase and one for its status, as
    // the failure message says.
    EXPECT_EQ(rig.sel.storageCount(0x47), 2) << "Clear SEL: initiate and status";
    EXPECT_TRUE(rig.sel.state.sel.entries.empty());
    // An empty table disables Save and Sort, as at start-up with an empty SEL.
    EXPECT_FALSE(rig.menuStates[command::kSave]);
    EXPECT_FALSE(rig.menuStates[command::kSort]);
}

// Tab moves from OK to Cancel and Enter presses it; no Clear SEL request may reach the board.
TEST(MainWindow, ClearCancelledSendsNothing) {
    WindowRig rig;
    const std::size_t entries = rig.sel.state.sel.entries.size();
    rig.run(Script().choose(kSel, 2).add({kw::kTab, kEnter}).keys());
    EXPECT_EQ(rig.sel.storageCount(0x47), 0);
    EXPECT_EQ(rig.sel.state.sel.entries.size(), entries);
    // The table keeps every row the board still holds.
    EXPECT_EQ(rig.state.model.shownRows, static_cast<std::int32_t>(entries));
    EXPECT_TRUE(rig.menuStates[command::kSave]);
}

// Save As... is the second File item; the name is typed into its dialog and Enter saves; Open...
// then loads the same file into the table.
TEST(MainWindow, SavedFileOpensAsTheSameTable) {
    WindowRig rig;
    Script script;
    script.choose(kFile, 1).add(typed("EVENTS.TXT")).enter();
    // After the save the bar is still on File, so this open needs no Right presses.
    const std::size_t opened = script.choose(kFile, 0).add(typed("EVENTS.TXT")).enter().mark();
    rig.run(script.keys(), {0, opened});
    ASSERT_TRUE(rig.dos.exists("C:\\EVENTS.TXT"));
    // Rows 2 to 14 (headers and the first ten rows) of the opened file match the start-up table.
    EXPECT_EQ(rig.screenTextOf(opened, Rect{0, 2, 79, 14}),
              rig.screenTextOf(0, Rect{0, 2, 79, 14}));
    // A file view hides the info window and disables Save, Hex Mode and the info window toggle;
    // only Sort stays enabled.
    EXPECT_TRUE(rig.state.fileView);
    EXPECT_FALSE(rig.state.infoWindowVisible);
    EXPECT_FALSE(rig.menuStates[command::kSave]);
    EXPECT_FALSE(rig.menuStates[command::kInfoWindow]);
    EXPECT_FALSE(rig.menuStates[command::kMode]);
    EXPECT_TRUE(rig.menuStates[command::kSort]);
}

// A failing BMC: the error box, the failure kept for the exit code, and
// the board's SEL as it was.
TEST(MainWindow, ReportsAFailingBmcInAnErrorBox) {
    // A board request to fail, the keys that send it (none: the start-up read), the code kept in
    // lastFailure and the error box expected.
    struct Case {
        const char* what;
        std::uint8_t command;
        std::vector<platform::KeyWord> keys;
        std::int32_t failure;
        const char* expected;
    };
    // Each case's command is the board request behind the action its label names.
    const Case cases[] = {
        {"reading", 0x43, {}, -21, R"(
                                                            
  ┌─────────────────────── Error ────────────────────────┐  
  │                                                      │  
  │ The System Event Log could not be read from the BMC. │  
  │                                                      │  
  │                        ► OK ◄                        │  
  └──────────────────────────────────────────────────────┘  
░░░                                                        ░
────────────────────────────────────────────────────────────
)"},
        {"clearing", 0x47, Script().choose(kSel, 2).enter().keys(), -20, R"(
re clock set   │System Event #03h                           
4/2026 ┌────────────────── Error ───────────────────┐       
4/2026 │                                            │       
4/2026 │ The System Event Log could not be cleared. │       
4/2026 │                                            │       
4/2026 │                   ► OK ◄                   │       
4/2026 └────────────────────────────────────────────┘       
░░░░░░░░                                              ░░░░░░
────────────────────────────────────────────────────────────
)"},
        {"SEL information", 0x40, Script().choose(kSel, 1).keys(), -18, R"(
re clock set   │System Event #03h                           
4/┌─────────────────────── Error ───────────────────────┐   
4/│                                                     │   
4/│ The SEL information could not be read from the BMC. │   
4/│                                                     │   
4/│                       ► OK ◄                        │   
4/└─────────────────────────────────────────────────────┘   
░░░                                                       ░░
────────────────────────────────────────────────────────────
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty key list means the failure happens in the start-up read, before any table
        // exists.
        const bool atStart = c.keys.empty();
        // The callback sets up the simulated board before the window starts, so the fault is in
        // place for the start-up read.
        WindowRig rig([&](sim::MachineState& board) {
            auto rule = storageFault(sim::FaultKind::CompletionCode, c.command);
            // Every matching request is answered with this completion code instead of a success.
            rule.cc = 0xC5;
            // The read at start-up needs Get SEL Info.
            rule.skip = c.command == 0x40 ? 1 : 0;
            // The fault is appended to the board's fault list, which the simulator consults for
            // each request.
            board.faults.push_back(rule);
        });
        // The board's own entry count, to show that no failure changed its SEL.
        const std::size_t entries = rig.sel.state.sel.entries.size();
        rig.run(c.keys, {c.keys.size()});
        // The error box is still open when the last shot is taken.
        EXPECT_EQ(rig.screenTextOf(c.keys.size(), Rect{10, 8, 69, 16}), block(c.expected));
        // Each failure keeps its own negative code for the exit code: -21 for reading, -20 for
        // clearing, -18 for the SEL information.
        EXPECT_EQ(rig.state.lastFailure, c.failure);
        EXPECT_EQ(rig.sel.state.sel.entries.size(), entries);
        // Only a failure at start-up leaves the table empty; the others keep the rows already
        // read.
        EXPECT_EQ(rig.state.model.shownRows > 0, !atStart);
    }
}

// A change of the terminal's size reaches the window where it waits for
// keys (at once in its menus and lists, after a dialog once it closes): the
// same rows, selection and info window laid out at the new size, the SEL
// not read again. A size with no layout keeps the last one.
TEST(MainWindow, ANewTerminalSizeLaysTheSameWindowOutAgain) {
    // Key word the rig delivers to tell the window the terminal size has changed.
    constexpr platform::KeyWord kResized = platform::kScreenResized;
    // Placeholder key at the end of each list, so the shot at its index shows the screen after the
    // resize is handled.
    constexpr platform::KeyWord kNothing = 0x0000; // read where the shot is taken
    // Tab moves into the event table and two Downs select row 3, which the info window then shows.
    const std::vector<platform::KeyWord> rowThree{kw::kTab, kDown, kDown};
    // Where focus is when the resize arrives, and the rows the terminal offers and ends up with.
    struct Case {
        const char* name;
        std::vector<platform::KeyWord> keys; // after row 3 is selected
        int rows;                            // what the terminal offers; 0: nothing
        int shownRows;                       // the screen's rows afterwards
    };
    const std::string menuHint = "Left/Right: choose a menu";
    // Two Tabs from the table reach the menu bar, one the info window. In the file dialog case,
    // Enter, Down and Enter open Save As..., which lays out the window only after Esc closes it.
    const Case cases[] = {
        {"menu bar", {kw::kTab, kw::kTab, kResized, kNothing}, 50, 50},
        {"event table", {kResized, kNothing}, 50, 50},
        {"info window", {kw::kTab, kResized, kNothing}, 50, 50},
        {"open drop-down", {kw::kTab, kw::kTab, kEnter, kResized, kNothing}, 50, 50},
        {"file dialog, laid out once it closes",
         {kw::kTab, kw::kTab, kEnter, kDown, kEnter, kResized, kw::kEsc, kNothing},
         50,
         50},
        {"too small: the last layout stays", {kw::kTab, kw::kTab, kResized, kNothing}, 0, 25},
        {"back to 25 rows", {kw::kTab, kw::kTab, kResized, kNothing}, 25, 25},
    };
    // Each case starts on a fresh 25-row rig, so 'too small' and 'back to 25 rows' both expect 25
    // rows afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        // The rig calls fit on a resize to set the new row count; returning false (rows 0, or a
        // size setTextRows rejects) means no layout, so the last one stays.
        rig.fit = [&c](screen::TextScreen& text) {
            return c.rows != 0 && screen::setTextRows(text, c.rows) == screen::UiStatus::kOk;
        };
        std::vector<platform::KeyWord> keys = rowThree;
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        // The shot is taken where the trailing kNothing would be read.
        const std::size_t shot = keys.size() - 1;
        EXPECT_EQ(rig.run(keys, {shot}), LoopEnd::kExit);
        // Last screen row: 49 for 50 rows, 24 for 25.
        const int bottom = c.shownRows - 1;
        const std::string screenNow = rig.screenTextOf(shot, Rect{0, 0, 79, bottom});
        // The device must report the size the case expects, 80 columns by shownRows rows.
        EXPECT_EQ(rig.device.size(), (platform::ScreenSize{80, c.shownRows}));
        // The menu hint on the bottom row shows the hint line was laid out for the new size.
        EXPECT_NE(rig.screenTextOf(shot, Rect{0, bottom, 79, bottom}).find(menuHint),
                  std::string::npos)
            << screenNow;
        // The table's frame ends ten rows above the bottom, the info window
        // shows the selected record, the table its rows as before.
        EXPECT_EQ(rig.screenTextOf(shot, Rect{0, bottom - 9, 0, bottom - 9}), "└\n") << screenNow;
        // The info window still shows the selected row 3, so the selection survives the new
        // layout.
        EXPECT_NE(screenNow.find("│NUM               :3 "), std::string::npos) << screenNow;
        // The first three rows stay at rows 5 to 7, so the table was not reordered or scrolled.
        EXPECT_EQ(rig.screenTextOf(shot, Rect{0, 5, 4, 7}), "│1   \n│2   \n│3   \n") << screenNow;
        // 50 requests is one read per entry of the 50-entry SEL, so the count shows the start-up
        // read only and no second read after the resize.
        EXPECT_EQ(rig.sel.recorder->count(0x28, 0x43), 50u);
    }
}

// Resolution is the third View item and opens a submenu with Low first and High second.
TEST(MainWindow, ResolutionChangesEndTheLoopOnlyWhenTheyChangeIt) {
    WindowRig rig;
    // Picking Low, already in use, changes nothing and the loop runs until the keys end.
    EXPECT_EQ(rig.run(Script().open(kView).downs(2).enter().enter().keys()), LoopEnd::kExit);
    EXPECT_FALSE(rig.state.highResolution);
    // Picking High changes the resolution, and the loop ends with kResolutionChanged instead of
    // kExit.
    EXPECT_EQ(rig.run(Script().open(kView).downs(2).enter().downs(1).enter().keys()),
              LoopEnd::kResolutionChanged);
    EXPECT_TRUE(rig.state.highResolution);
}

// A saved file whose third row has its first tab one place to the left:
// the two rows before it are shown with message -15, the file view holds
// until Reload brings the SEL back.
TEST(MainWindow, MisalignedFileShowsItsFirstRowsUntilReload) {
    // The saved scenario file comes from a decoded save; its third row starts with '3', three
    // spaces and a tab.
    WindowRig rig;
    std::string saved = readText(std::string(SCENARIO_DIR) + "/save-decoded/events.txt");
    // The needle includes the tab and the start of the time stamp, so it cannot match another
    // row's number.
    const std::size_t row3 = saved.find("3   \tBefore");
    ASSERT_NE(row3, std::string::npos);
    // Both texts are five characters long, so only the tab moves and every later offset in the
    // file stays as it was.
    saved.replace(row3, 5, "3  \t ");
    rig.dos.addFile("C:\\BAD.TXT", saved);
    Script script;
    // Open... with the bad name; the mark is where the error box waits for OK.
    const std::size_t reported = script.choose(kFile, 0).add(typed("BAD.TXT")).enter().mark();
    // Enter closes the error box and shows the two rows read before the bad line.
    const std::size_t opened = script.enter().mark();
    // Reload is the first SEL item; it reads the board's SEL again and ends the file view.
    script.choose(kSel, 0);
    rig.run(script.keys(), {reported, opened});
    EXPECT_EQ(rig.screenTextOf(reported, Rect{0, 8, 79, 16}), block(R"(
│                                                                              │
│┌────────────────────────────────── Error ───────────────────────────────────┐│
││                                                                            │ 
││ A line of the file 'BAD.TXT' does not match the columns of the first line. │ 
││                       The lines before it are shown.                       │ 
││                                                                            │ 
││                                   ► OK ◄                                   │ 
│└────────────────────────────────────────────────────────────────────────────┘ 
│                                                                               
)"));
    // Only rows 1 and 2 are in the table after the bad line; the rows below are blank.
    EXPECT_EQ(rig.screenTextOf(opened, Rect{0, 2, 79, 9}), block(R"(
┌────┬───────────────────┬──────────────────────────────────────────────────┬──┐
│Num │Time Stamp         │Sensor Type & Number                              │Ev│
├────┼───────────────────┼──────────────────────────────────────────────────┼──┤
│1   │10/24/2026 06:04:05│Event Logging Disabled #02h                       │Lo│
│2   │Before clock set   │System Boot Initiated #05h                        │In│
│                                                                              │
│                                                                              │
│                                                                              │
)"));
    // After Reload the window shows the board's 50 rows with every menu enabled again.
    EXPECT_FALSE(rig.state.fileView);
    EXPECT_EQ(rig.state.model.shownRows, 50);
    EXPECT_TRUE(rig.menuStates[command::kSave]);
    EXPECT_TRUE(rig.menuStates[command::kMode]);
    EXPECT_TRUE(rig.menuStates[command::kInfoWindow]);
    // The failure code from the bad file (-15) is still kept after Reload succeeds.
    EXPECT_EQ(rig.state.lastFailure, -15);
}

// An empty SEL is news, not a failure: the information box (left-aligned,
// yellow and white on blue), Save and Sort disabled, nothing kept for the
// exit code.
TEST(MainWindow, EmptySelIsReportedInAnInformationBox) {
    // The board starts with no entries, so the start-up read finds nothing to show.
    WindowRig rig([](sim::MachineState& board) { board.sel.entries.clear(); });
    rig.run({}, {0});
    // The information box is still open at shot 0, over the empty table.
    EXPECT_EQ(rig.screenTextOf(0, Rect{0, 8, 79, 16}), block(R"(
│                                                                              │
│                      ┌───────── Information ──────────┐                      │
│                      │                                │                      │
│                      │The System Event Log is empty.  │                      │
│                      │                                │                      │
│                      │             ► OK ◄             │                      │
│                      └────────────────────────────────┘                      │
└█░░░░░░░░░░░░░░░░░░░░░░                                  ░░░░░░░░░░░░░░░░░░░░░┘
┌──────────────────────────────────────────────────────────────────────────────┐
)"));
    // Each attribute shot row is 80 cells plus a newline, so 81 * 10 is the start of row 10, the
    // row holding the box's message.
    EXPECT_EQ(rig.attrShots[0].substr(81 * 10, 81), block(R"(
.......................thhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhts......................
)"));
    // No failure code is kept for an empty SEL.
    EXPECT_EQ(rig.state.lastFailure, 0);
    EXPECT_FALSE(rig.menuStates[command::kSave]);
    EXPECT_FALSE(rig.menuStates[command::kSort]);
}

// Esc and q on the menu bar ask before leaving: OK leaves at once (the
// keys after it are never read), Cancel keeps the window.
TEST(MainWindow, EscAndQAskBeforeLeaving) {
    // Key word for the letter q, which asks to leave from the menu bar as Esc does.
    constexpr platform::KeyWord kLetterQ = 0x1071;
    // The key that asks to leave, the answer to the question and whether the window then ends.
    const struct {
        const char* what;
        platform::KeyWord key;
        platform::KeyWord answer;
        bool leaves;
    } cases[] = {
        {"q, OK", kLetterQ, kw::kEnter, true},
        {"Esc, OK", kw::kEsc, kw::kEnter, true},
        {"q, Cancel", kLetterQ, kw::kEsc, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        // Shots 1, 2 and 3 are where the answer, the Tab and the Down would be read; shot 1 shows
        // the question.
        EXPECT_EQ(rig.run({c.key, c.answer, kw::kTab, kw::kDown}, {1, 2, 3}), LoopEnd::kExit);
        // The exit question must be on screen at shot 1, while the answer is read.
        EXPECT_NE(rig.screenTextOf(1, Rect{0, 0, 79, 24}).find("Exit the viewer?"),
                  std::string::npos)
            << rig.screenTextOf(1, Rect{0, 0, 79, 24});
        // After OK the loop ends before the Down at index 3 is read, so no shot 3 exists; after
        // Cancel the window goes on and takes it.
        EXPECT_EQ(rig.shots.count(3) == 0, c.leaves);
    }
}

} // namespace
} // namespace vantrel::test
