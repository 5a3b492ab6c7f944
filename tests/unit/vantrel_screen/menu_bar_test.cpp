/*
 * Checks MenuBar: a row of titles with drop-downs attached by identifier, submenus inside them,
 * and a key loop over a KeyReader. The loop returns a MenuResult holding either the chosen item's
 * id or a key left for the caller with id 0. The MenuTest fixture paints the 80 by 25 screen with
 * '.', and fresh rebuilds the bar. play runs it over a key script and checks that the loop stopped
 * within one read past the end. beforeRead hooks capture the screen while menus are open, and
 * tests compare the area below the bar before and after.
 */
#include "fakes.h"
#include "screen/menu_bar.h"
#include "screen/ui_status.h"

#include <gtest/gtest.h>

namespace vantrel::screen::test {
namespace {

// Distinct nonzero identifiers; id 0 is what run reports when it hands back a key instead of an
// item.
constexpr std::uint32_t kFile = 0x64, kSel = 0xC8, kView = 0x190, kHelp = 0x258;
constexpr std::uint32_t kOpen = 0x66, kSave = 0x65, kExit = 0x67;
constexpr std::uint32_t kReload = 0xCB, kInfo = 0xC9, kSort = 0xCC;
constexpr std::uint32_t kByNumber = 0x12C, kByTime = 0x12D, kBySensor = 0x12E;
constexpr std::uint32_t kInfoWindow = 0x191;
// The library's separator identifier; lookups by identifier refuse it.
constexpr std::uint32_t kSeparator = kMenuSeparatorId;

// New items are enabled unless told otherwise and have an empty submenu.
MenuItem item(std::string text, std::uint32_t id, std::string hint = {}, bool enabled = true) {
    return MenuItem{std::move(text), id, std::move(hint), enabled, {}};
}

MenuItem separator() {
    return menuSeparator();
}

// In the drop-down picture 'h' marks the highlighted item, 'i' an enabled item, 'd' the disabled
// Save, 'f' the frame, 's' the shadow, 'b' the bar and 'S' the selected title.
const std::map<std::uint8_t, char> kLegend{{0x17, '.'}, {0x70, 'b'}, {0x5F, 'S'}, {0x71, 'f'},
                                           {0x3F, 'i'}, {0x1F, 'h'}, {0x30, 'd'}, {0x00, 's'}};

class MenuTest : public testing::Test {
  protected:
    MenuTest() {
        // A known background makes drawn, shadowed and restored cells visible.
        screen.fill(Rect{0, 0, 79, 24}, '.', 0x17);
        fresh();
    }

    // A new bar with File selected and the items' first states.
    void fresh() {
        // Replaces the whole bar so selection, enable states and texts from an earlier script
        // don't carry over. SEL has no hint, and Help gets no drop-down, so Enter on Help returns
        // its id.
        barHolder = std::make_unique<MenuBar>(
            screen,
            std::vector<MenuItem>{item("File", kFile, "File commands"), item("SEL", kSel),
                                  item("View", kView), item("Help", kHelp)},
            0, 1, MenuColours{0x70, 0x5F, 0x71, 0x3F, 0x1F});
        MenuBar& bar = *barHolder;
        EXPECT_EQ(bar.attachDropDown(kFile, {item("Open...", kOpen, "Open a file"),
                                             item("Save...", kSave, "Save", false), separator(),
                                             item("Exit", kExit, "Leave")}),
                  UiStatus::kOk);
        // Sort's submenu comes through the item's submenu field rather than attachDropDown.
        MenuItem sort = item("Sort", kSort);
        sort.submenu = {item("By number", kByNumber), item("By time", kByTime),
                        item("By sensor", kBySensor)};
        EXPECT_EQ(bar.attachDropDown(kSel, {item("Reload", kReload), item("Information", kInfo),
                                            separator(), sort}),
                  UiStatus::kOk);
        EXPECT_EQ(bar.attachDropDown(kView, {item("Info window", kInfoWindow)}), UiStatus::kOk);
    }

    // A new keyboard per call keeps read counts apart; at most one read past the end shows that
    // the loop stopped at the first end-of-input key.
    MenuResult play(std::vector<platform::KeyWord> script) {
        ScriptedKeyboard keyboard(std::move(script));
        KeyReader keys(keyboard, device);
        const MenuResult result = barHolder->run(keys);
        EXPECT_LE(keyboard.readsPastEnd(), 1u);
        return result;
    }

    FakeScreen device;
    TextScreen screen{device};
    std::unique_ptr<MenuBar> barHolder;
};

TEST_F(MenuTest, DropDownUnderItsTitle) {
    std::string text;
    std::string attrs;
    std::string status;
    std::string itemHint;
    ScriptedKeyboard keyboard({kw::kEnter, kw::kEsc, kw::kTab});
    // Index 0 sees the bar before any key, with File's hint on the status row. Index 1 sees File's
    // drop-down opened by Enter, with Open highlighted and its hint shown. Esc then closes it and
    // Tab leaves the bar.
    keyboard.beforeRead = [&](std::size_t index) {
        if (index == 0) {
            status = textBlock(device, Rect{0, 24, 15, 24});
        } else if (index == 1) {
            text = textBlock(device, Rect{0, 1, 12, 9});
            attrs = attrBlock(device, Rect{0, 1, 12, 9}, kLegend);
            itemHint = textBlock(device, Rect{0, 24, 15, 24});
        }
    };
    KeyReader keys(keyboard, device);
    // Taken before run, so it holds the background under where the drop-down will open.
    const std::string under = textBlock(device, Rect{0, 2, 79, 23});
    const MenuResult result = barHolder->run(keys);
    EXPECT_EQ(status, ".File commands  \n");
    EXPECT_EQ(itemHint, ".Open a file    \n");
    EXPECT_EQ(text, block(R"(
 File  SEL  V
┌─────────┐..
│ Open... │ .
│ Save... │ .
├─────────┤ .
│ Exit    │ .
└─────────┘ .
.           .
.............
)"));
    EXPECT_EQ(attrs, block(R"(
SSSSSbbbbbbbb
fffffffffff..
fhhhhhhhhhfs.
fdddddddddfs.
fffffffffffs.
fiiiiiiiiifs.
fffffffffffs.
.sssssssssss.
.............
)"));
    EXPECT_EQ(result.id, 0u);
    EXPECT_TRUE(result.key.isChar(kCharTab));
    // Closing the drop-down restored what was under it.
    EXPECT_EQ(textBlock(device, Rect{0, 2, 79, 23}), under);
    EXPECT_EQ(textBlock(device, Rect{0, 24, 15, 24}), ".File commands  \n");
}

// In File's drop-down, Down and Up skip the disabled Save and the separator and wrap around. Page
// keys jump to the first or last usable item, and Down on a title opens its drop-down. Left and
// Right move between titles and wrap, from File to Help. Passing over Help, which has no
// drop-down, closes the open one, so Enter is needed again on View.
TEST_F(MenuTest, NavigationSkipsSeparatorsAndDisabledItems) {
    struct Case {
        const char* name;
        std::vector<platform::KeyWord> keys;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"Down skips both", {kw::kEnter, kw::kDown, kw::kEnter}, kExit},
        {"Up wraps", {kw::kEnter, kw::kUp, kw::kEnter}, kExit},
        {"Down wraps", {kw::kEnter, kw::kDown, kw::kDown, kw::kEnter}, kOpen},
        {"Page keys", {kw::kDown, kw::kPageDown, kw::kPageUp, kw::kEnter}, kOpen},
        {"Page Down", {kw::kDown, kw::kPageDown, kw::kEnter}, kExit},
        {"submenu",
         {kw::kRight, kw::kEnter, kw::kDown, kw::kDown, kw::kEnter, kw::kDown, kw::kEnter},
         kByTime},
        {"Esc leaves the submenu",
         {kw::kRight, kw::kDown, kw::kUp, kw::kEnter, kw::kEsc, kw::kUp, kw::kEnter},
         kInfo},
        {"title without drop-down", {kw::kLeft, kw::kEnter}, kHelp},
        {"Right moves the drop-down", {kw::kEnter, kw::kRight, kw::kEnter}, kReload},
        {"Left onto a title without drop-down",
         {kw::kEnter, kw::kLeft, kw::kLeft, kw::kEnter, kw::kEnter},
         kInfoWindow},
        {"Right from a submenu",
         {kw::kRight, kw::kEnter, kw::kUp, kw::kEnter, kw::kRight, kw::kEnter},
         kInfoWindow},
        {"Enter on a disabled item is never reached",
         {kw::kEnter, kw::kDown, kw::kUp, kw::kEnter},
         kOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bar per case, since run leaves its title selection behind.
        fresh();
        EXPECT_EQ(play(c.keys).id, c.id);
    }
}

// A string file without an item's text leaves the item a blank but working
// entry; only the separator identifier draws a line.
TEST_F(MenuTest, AnItemWithoutTextIsStillAnItem) {
    // A separator given text is still skipped, because its identifier, not its text, makes it a
    // separator.
    MenuItem marked = separator();
    marked.text = "Not shown";
    barHolder = std::make_unique<MenuBar>(screen, std::vector<MenuItem>{item("File", kFile)}, 0, 1,
                                          MenuColours{0x70, 0x5F, 0x71, 0x3F, 0x1F});
    ASSERT_EQ(barHolder->attachDropDown(kFile, {item("Open...", kOpen), marked, item("", kExit)}),
              UiStatus::kOk);
    // Down skips the marked separator (whatever its text) to the blank item.
    EXPECT_EQ(play({kw::kEnter, kw::kDown, kw::kEnter}).id, kExit);
    // Up from Open wraps to the blank item, and Up again skips the separator back to Open.
    EXPECT_EQ(play({kw::kEnter, kw::kUp, kw::kUp, kw::kEnter}).id, kOpen);
}

// Keys the bar doesn't use come back with id 0. On the bar, Up, Page Down and 'x' are passed over
// until Home returns. Down on Help, which has no drop-down, does nothing, so F10 returns. End of
// input returns at any depth, even with a submenu open.
TEST_F(MenuTest, KeysForTheCaller) {
    struct Case {
        const char* name;
        std::vector<platform::KeyWord> keys;
        Key key;
    };
    const Case cases[] = {
        {"Tab", {kw::kTab}, charKey(kCharTab)},
        {"Space", {kw::kSpace}, charKey(kCharSpace)},
        {"F1 after closing", {kw::kEnter, kw::kEsc, kw::kF1}, keyOf(KeyCode::kF1)},
        {"ignored first", {kw::kUp, kw::kPageDown, kw::kLetterX, kw::kHome}, keyOf(KeyCode::kHome)},
        // Esc and q on the bar leave it to the caller (the viewer asks
        // before it exits); Esc in a drop-down only closes it.
        {"Esc", {kw::kEsc}, keyOf(KeyCode::kEsc)},
        {"q", {0x1071}, charKey('q')},
        {"Q", {0x1051}, charKey('Q')},
        {"Down on a title without drop-down",
         {kw::kLeft, kw::kDown, kw::kF10},
         keyOf(KeyCode::kF10)},
        {"end of input", {}, normaliseKey(platform::kEndOfInput)},
        {"end of input in a drop-down", {kw::kEnter}, normaliseKey(platform::kEndOfInput)},
        {"end of input in a submenu",
         {kw::kRight, kw::kEnter, kw::kUp, kw::kEnter},
         normaliseKey(platform::kEndOfInput)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const MenuResult result = play(c.keys);
        EXPECT_EQ(result.id, 0u);
        EXPECT_EQ(result.key, c.key);
    }
}

// enableItem and setItemText also search submenus. With By time disabled, Down from By number
// lands on By sensor. No fresh runs between plays, so SEL stays selected and Left reaches File.
// attachDropDown looks only at titles, so kOpen is not found.
TEST_F(MenuTest, EnableAndTextByIdentifierReachSubmenus) {
    MenuBar& bar = *barHolder;
    EXPECT_EQ(bar.enableItem(kByTime, false), UiStatus::kOk);
    EXPECT_EQ(play({kw::kRight, kw::kEnter, kw::kUp, kw::kEnter, kw::kDown, kw::kEnter}).id,
              kBySensor);
    EXPECT_EQ(bar.enableItem(kSave, true), UiStatus::kOk);
    EXPECT_EQ(play({kw::kLeft, kw::kEnter, kw::kDown, kw::kEnter}).id, kSave);

    EXPECT_EQ(bar.setItemText(kByNumber, "By NUMBER", "Sort by number"), UiStatus::kOk);
    ASSERT_NE(bar.findItem(kByNumber), nullptr);
    EXPECT_EQ(bar.findItem(kByNumber)->text, "By NUMBER");
    EXPECT_EQ(bar.findItem(kByNumber)->hint, "Sort by number");

    EXPECT_EQ(bar.enableItem(0x999, false), UiStatus::kMenuItemNotFound);
    EXPECT_EQ(bar.enableItem(kSeparator, false), UiStatus::kMenuItemNotFound);
    EXPECT_EQ(bar.setItemText(0x999, "x", "y"), UiStatus::kMenuItemNotFound);
    EXPECT_EQ(bar.attachDropDown(kOpen, {}), UiStatus::kMenuItemNotFound);
}

TEST_F(MenuTest, SubmenuOpensHalfADropDownToTheRight) {
    std::string text;
    // Right to SEL, Enter opens it, Up wraps to Sort and Enter opens the submenu. Index 4 captures
    // it before the two Esc keys close the submenu and then the drop-down.
    ScriptedKeyboard keyboard({kw::kRight, kw::kEnter, kw::kUp, kw::kEnter, kw::kEsc, kw::kEsc});
    keyboard.beforeRead = [&](std::size_t index) {
        if (index == 4) {
            text = textBlock(device, Rect{6, 2, 28, 12});
        }
    };
    KeyReader keys(keyboard, device);
    const std::string under = textBlock(device, Rect{0, 2, 79, 23});
    barHolder->run(keys);
    // SEL's drop-down: 15 wide at column 6; the submenu at 6 + 15 / 2,
    // on the row under "Sort".
    EXPECT_EQ(text, block(R"(
┌─────────────┐........
│ Reload      │ .......
│ Information │ .......
├─────────────┤ .......
│ Sort        │ .......
└──────┌───────────┐...
.      │ By number │ ..
.......│ By time   │ ..
.......│ By sensor │ ..
.......└───────────┘ ..
........             ..
)"));
    EXPECT_EQ(textBlock(device, Rect{0, 2, 79, 23}), under);
}

} // namespace
} // namespace vantrel::screen::test
