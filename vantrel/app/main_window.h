#pragma once

#include "app/viewer_state.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "screen/file_dialog.h"
#include "screen/keys.h"
#include "screen/list_widget.h"
#include "screen/menu_bar.h"
#include "screen/text_screen.h"
#include "sel/event_decoder.h"
#include "sel/sel_access.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// Command identifiers of the main window's menus.
namespace command {
inline constexpr std::uint32_t kFileMenu = 0x30000064;
inline constexpr std::uint32_t kSave = 0x30000065;
inline constexpr std::uint32_t kOpen = 0x30000066;
inline constexpr std::uint32_t kExit = 0x30000067;
inline constexpr std::uint32_t kSelMenu = 0x300000C8;
inline constexpr std::uint32_t kSelInfo = 0x300000C9;
inline constexpr std::uint32_t kClear = 0x300000CA;
inline constexpr std::uint32_t kReload = 0x300000CB;
inline constexpr std::uint32_t kSort = 0x300000CC;
inline constexpr std::uint32_t kMode = 0x300000CD;
inline constexpr std::uint32_t kSortFirst = 0x3000012C; // by column 0; column k is + k
inline constexpr std::uint32_t kViewMenu = 0x30000190;
inline constexpr std::uint32_t kInfoWindow = 0x30000191;
inline constexpr std::uint32_t kResolution = 0x30000192;
inline constexpr std::uint32_t kLow = 0x300001F4;
inline constexpr std::uint32_t kHigh = 0x300001F5;
inline constexpr std::uint32_t kHelpMenu = 0x30000258;
inline constexpr std::uint32_t kHelp = 0x30000259;
inline constexpr std::uint32_t kAbout = 0x3000025A;
} // namespace command

// What the main window works with besides the viewer's state.
struct WindowContext {
    screen::TextScreen& screen;
    screen::KeyReader& keys;
    platform::Dos& dos;
    platform::Bios& bios;
    platform::Clock& clock;
    SelAccess& access;
    const SmbiosNames& names;
    // Where the help file is read from.
    std::string helpFilePath;
    // The DOS directory of the program, where the language files are.
    std::string programDirectory = {};
    // Sets the text mode again for the terminal's present size; false when
    // the terminal offers none (the screen keeps its last mode then).
    std::function<bool()> fitScreen = nullptr;
};

// Shows the message of a result in a box: an error box for negative
// codes, an information box otherwise. A negative code is kept as the
// run's last failure.
void reportResult(ViewerState& state, screen::TextScreen& screen, screen::KeyReader& keys,
                  std::int32_t result);

// Why the main loop returned.
enum class LoopEnd { kExit, kResolutionChanged };

// The viewer's full-screen window: title bar, menu bar, event table, info
// window and status line, and the commands of its menus. One is built for
// each resolution; a change of resolution ends its loop. A change of the
// terminal's size lays the same window out again at the new size.
class MainWindow {
  public:
    MainWindow(ViewerState& state, const WindowContext& context);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Builds the menu bar and both lists at their places: 0, -6 or -7.
    std::int32_t build();
    // Draws the window, loads the SEL (or the opened file again) and runs
    // the menus until Exit, a change of resolution or the end of piped keys.
    LoopEnd run();

    const screen::MenuBar& menuBar() const { return *menu_; }
    const screen::ListWidget& eventTable() const { return *table_; }
    const screen::ListWidget* infoWindow() const { return info_.get(); }

  private:
    struct Binding {
        std::uint32_t id;
        std::optional<LoopEnd> (MainWindow::*action)();
    };
    static const Binding kBindings[];

    std::string ui(std::uint32_t number) const;
    std::vector<screen::MenuItem> menuItems() const;
    int tableBottom() const;
    screen::Rect tableFrame() const;
    screen::Rect infoFrame() const;
    std::int32_t createInfoWindow();
    std::int32_t rebuildEventTable(bool withHeader);
    void setTableRows(bool withHeader);
    void drawTitleBar();
    void fillInfoWindow(int row);
    void fillInfoWithSelected();
    void emptyInfoWindow();
    void setStateTexts();
    void report(std::int32_t result);
    void focusLists();
    void relayOut();
    bool tableDecoded() const;

    std::int32_t reload();
    void openFile(bool again);
    std::vector<UiText> otherLanguages();
    bool chooseFile(screen::DialogMode mode, screen::DialogRequest& request);
    void hideInfoWindow();
    void showInfoWindow();

    std::optional<LoopEnd> onOpen();
    std::optional<LoopEnd> onSave();
    std::optional<LoopEnd> onExit();
    static bool leavesWindow(const screen::Key& key);
    bool confirmExit();
    bool askOkCancel(std::uint32_t question);
    std::optional<LoopEnd> onReload();
    std::optional<LoopEnd> onSelInfo();
    std::optional<LoopEnd> onClear();
    std::optional<LoopEnd> onMode();
    std::optional<LoopEnd> onInfoWindow();
    std::optional<LoopEnd> onLow();
    std::optional<LoopEnd> onHigh();
    std::optional<LoopEnd> onHelp();
    std::optional<LoopEnd> onAbout();
    void sortBy(int column);

    ViewerState& state_;
    WindowContext context_;
    std::unique_ptr<screen::MenuBar> menu_;
    std::unique_ptr<screen::ListWidget> table_;
    std::unique_ptr<screen::ListWidget> info_;
};

} // namespace vantrel
