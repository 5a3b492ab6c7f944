#pragma once

#include "screen/keys.h"
#include "screen/text_screen.h"
#include "screen/ui_status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::screen {

// The identifier that marks a separator line. Separators are marked, not
// recognised by an empty text: a string file that lacks an item's text must
// not turn the item into a line.
inline constexpr std::uint32_t kMenuSeparatorId = 0x30000000;

struct MenuItem {
    // Shown with one leading blank; a separator's text is not shown.
    std::string text;
    std::uint32_t id = 0;
    // Shown on the status line while the item is selected.
    std::string hint;
    bool enabled = true;
    // The drop-down of a bar title, or the submenu of a drop-down item.
    std::vector<MenuItem> submenu;

    bool isSeparator() const { return id == kMenuSeparatorId; }
    bool selectable() const { return !isSeparator() && enabled; }
};

inline MenuItem menuSeparator() {
    return MenuItem{{}, kMenuSeparatorId, {}, true, {}};
}

struct MenuColours {
    std::uint8_t bar = 0x70;
    std::uint8_t barSelected = 0x5F;
    std::uint8_t frame = 0x71;
    std::uint8_t item = 0x70;
    std::uint8_t itemSelected = 0x1F;
};

// What a run of the menu bar ended with: a chosen item's identifier, or
// (identifier 0) a key for the caller: Tab, Space, F-keys, Esc and q among
// them; an Esc with key.endOfInput set stands for the end of piped input,
// so the caller can end its loop.
struct MenuResult {
    std::uint32_t id = 0;
    Key key;
};

// The menu bar with its drop-downs and submenus.
class MenuBar {
  public:
    MenuBar(TextScreen& screen, std::vector<MenuItem> titles, int column, int row,
            MenuColours colours);

    // UiStatus::kMenuItemNotFound when no bar title has that identifier.
    UiStatus attachDropDown(std::uint32_t titleId, std::vector<MenuItem> items);
    // Both search every title, drop-down and submenu; UiStatus::kMenuItemNotFound
    // when none has the identifier.
    UiStatus setItemText(std::uint32_t id, std::string text, std::string hint);
    UiStatus enableItem(std::uint32_t id, bool enabled);
    const MenuItem* findItem(std::uint32_t id) const;

    void draw();
    MenuResult run(KeyReader& keys);
    int selectedTitle() const { return selected_; }
    // Column of title `index` on the bar.
    int titleColumn(int index) const;

  private:
    enum class Outcome { kChosen, kClosed, kLeft, kRight, kEndOfInput };
    struct DropResult {
        Outcome outcome = Outcome::kClosed;
        std::uint32_t id = 0;
    };

    DropResult openTitle(KeyReader& keys);
    DropResult runDropDown(std::vector<MenuItem>& items, int left, int top, KeyReader& keys);
    void drawDropDown(const std::vector<MenuItem>& items, const Rect& box, int selected);

    TextScreen& screen_;
    std::vector<MenuItem> titles_;
    int column_;
    int row_;
    MenuColours colours_;
    int selected_ = 0;
};

} // namespace vantrel::screen
