/*
 * Runs a one-line menu bar with nested drop-downs. Keys are mapped through two tables, one for the
 * bar and one for an open drop-down, and anything unlisted is ignored. MenuBar::run owns the bar
 * loop; opening a title with items calls openTitle, which runs runDropDown and moves to the
 * neighbouring title on Left or Right, while runDropDown recurses for nested items and restores
 * the screen under each box as it closes. Outcomes travel back as DropResult values until run
 * turns them into a MenuResult holding the chosen identifier or the key handed back to the caller.
 */
#include "screen/menu_bar.h"

#include "screen/ui_status.h"

#include <algorithm>

namespace vantrel::screen {
namespace {

// What a key does on the bar while no drop-down is open.
enum class BarAction { kPreviousTitle, kNextTitle, kChooseOrOpen, kOpen, kToCaller, kIgnore };

// One row of kBarBindings; the key is compared whole, flags included.
struct BarBinding {
    Key key;
    BarAction action;
};

// Up, Page Up, Page Down, Esc and the other characters are ignored.
constexpr BarBinding kBarBindings[] = {
    {keyOf(KeyCode::kLeft), BarAction::kPreviousTitle},
    {keyOf(KeyCode::kRight), BarAction::kNextTitle},
    {charKey(kCharEnter), BarAction::kChooseOrOpen},
    {keyOf(KeyCode::kDown), BarAction::kOpen},
    {charKey(kCharTab), BarAction::kToCaller},
    {charKey(kCharSpace), BarAction::kToCaller},
    {keyOf(KeyCode::kHome), BarAction::kToCaller},
    {keyOf(KeyCode::kEnd), BarAction::kToCaller},
    {keyOf(KeyCode::kInsert), BarAction::kToCaller},
    {keyOf(KeyCode::kDelete), BarAction::kToCaller},
    {keyOf(KeyCode::kF1), BarAction::kToCaller},
    {keyOf(KeyCode::kF2), BarAction::kToCaller},
    {keyOf(KeyCode::kF3), BarAction::kToCaller},
    {keyOf(KeyCode::kF4), BarAction::kToCaller},
    {keyOf(KeyCode::kF5), BarAction::kToCaller},
    {keyOf(KeyCode::kF6), BarAction::kToCaller},
    {keyOf(KeyCode::kF7), BarAction::kToCaller},
    {keyOf(KeyCode::kF8), BarAction::kToCaller},
    {keyOf(KeyCode::kF9), BarAction::kToCaller},
    {keyOf(KeyCode::kF10), BarAction::kToCaller},
    {keyOf(KeyCode::kEsc), BarAction::kToCaller},
    {charKey('q'), BarAction::kToCaller},
    {charKey('Q'), BarAction::kToCaller},
};

// Linear lookup by full Key equality, so only keys built like the table's entries match; a resize
// key or a flagged end-of-input Esc never matches and yields kIgnore.
BarAction barAction(const Key& key) {
    for (const BarBinding& binding : kBarBindings) {
        if (binding.key == key) {
            return binding.action;
        }
    }
    return BarAction::kIgnore;
}

// What a key does in an open drop-down.
enum class DropAction {
    kPrevious,
    kNext,
    kFirst,
    kLast,
    kChoose,
    kClose,
    kLeftTitle,
    kRightTitle,
    kIgnore
};

struct DropBinding {
    Key key;
    DropAction action;
};

constexpr DropBinding kDropBindings[] = {
    {keyOf(KeyCode::kUp), DropAction::kPrevious},
    {keyOf(KeyCode::kDown), DropAction::kNext},
    {keyOf(KeyCode::kPageUp), DropAction::kFirst},
    {keyOf(KeyCode::kPageDown), DropAction::kLast},
    {charKey(kCharEnter), DropAction::kChoose},
    {keyOf(KeyCode::kEsc), DropAction::kClose},
    {keyOf(KeyCode::kLeft), DropAction::kLeftTitle},
    {keyOf(KeyCode::kRight), DropAction::kRightTitle},
};

// Same whole-key lookup as barAction; Home, End and characters other than Enter do nothing in a
// drop-down.
DropAction dropAction(const Key& key) {
    for (const DropBinding& binding : kDropBindings) {
        if (binding.key == key) {
            return binding.action;
        }
    }
    return DropAction::kIgnore;
}

// The selectable item after (step +1) or before (step -1) `from`, wrapping;
// -1 when there is none.
int stepSelectable(const std::vector<MenuItem>& items, int from, int step) {
    const int count = static_cast<int>(items.size());
    for (int i = 1; i <= count; ++i) {
        // The double modulo keeps the index in range when the step is negative: with five items,
        // from 0 and step -1 the first candidate is 4. An empty list skips the loop and gives -1,
        // and with one selectable item stepping returns that item again.
        const int index = ((from + step * i) % count + count) % count;
        if (items[index].selectable()) {
            return index;
        }
    }
    return -1;
}

int firstSelectable(const std::vector<MenuItem>& items) {
    // Starting one before the front makes index 0 the first candidate.
    return stepSelectable(items, -1, +1);
}

int lastSelectable(const std::vector<MenuItem>& items) {
    // Starting one past the end makes the last item the first candidate.
    return stepSelectable(items, static_cast<int>(items.size()), -1);
}

// The selection after a move key of a drop-down.
int moveSelection(const std::vector<MenuItem>& items, int selected, DropAction action) {
    switch (action) {
    case DropAction::kPrevious:
        return stepSelectable(items, selected, -1);
    case DropAction::kNext:
        return stepSelectable(items, selected, +1);
    case DropAction::kFirst:
        return firstSelectable(items);
    case DropAction::kLast:
        return lastSelectable(items);
    default:
        // Other actions leave the selection unchanged.
        return selected;
    }
}

// Depth-first search by identifier; separators share one identifier and
// are never found.
template <class Items>
auto findIn(Items& items, std::uint32_t id) -> decltype(&items.front()) {
    // The return type follows the constness of items, so findItem gets a const pointer and
    // setItemText a mutable one. A separator's own submenu is still searched.
    for (auto& item : items) {
        if (!item.isSeparator() && item.id == id) {
            return &item;
        }
        if (auto* inner = findIn(item.submenu, id)) {
            return inner;
        }
    }
    return nullptr;
}

Rect dropDownBox(const std::vector<MenuItem>& items, int left, int top, int columns) {
    std::size_t longest = 0;
    for (const MenuItem& item : items) {
        longest = std::max(longest, item.text.size());
    }
    // Two frame cells and two cells of padding around the longest text; the height is the items
    // plus the two frame rows. Example: longest text 10 on an 80-column screen gives width 14, and
    // a left of 70 is pulled back to 66 so the box ends at column 79.
    const int width = static_cast<int>(longest) + 4;
    left = std::max(0, std::min(left, columns - width));
    return Rect{left, top, left + width - 1, top + static_cast<int>(items.size()) + 1};
}

} // namespace

MenuBar::MenuBar(TextScreen& screen, std::vector<MenuItem> titles, int column, int row,
                 MenuColours colours)
    : screen_(screen), titles_(std::move(titles)), column_(column), row_(row), colours_(colours) {}

UiStatus MenuBar::attachDropDown(std::uint32_t titleId, std::vector<MenuItem> items) {
    // Only top-level titles are searched, and an existing drop-down is replaced.
    for (MenuItem& title : titles_) {
        if (title.id == titleId) {
            title.submenu = std::move(items);
            return UiStatus::kOk;
        }
    }
    return UiStatus::kMenuItemNotFound;
}

const MenuItem* MenuBar::findItem(std::uint32_t id) const {
    return findIn(titles_, id);
}

UiStatus MenuBar::setItemText(std::uint32_t id, std::string text, std::string hint) {
    MenuItem* item = findIn(titles_, id);
    if (item == nullptr) {
        return UiStatus::kMenuItemNotFound;
    }
    item->text = std::move(text);
    item->hint = std::move(hint);
    return UiStatus::kOk;
}

UiStatus MenuBar::enableItem(std::uint32_t id, bool enabled) {
    MenuItem* item = findIn(titles_, id);
    if (item == nullptr) {
        return UiStatus::kMenuItemNotFound;
    }
    item->enabled = enabled;
    return UiStatus::kOk;
}

int MenuBar::titleColumn(int index) const {
    int column = column_;
    for (int i = 0; i < index; ++i) {
        // Each title takes its text plus two cells; with column_ 0 and titles File and View, View
        // starts at column 6. draw writes a leading blank at that column.
        column += static_cast<int>(titles_[i].text.size()) + 2;
    }
    return column;
}

void MenuBar::draw() {
    // Blanks the bar from its start column to the screen's right edge before writing titles, so
    // shortened title text leaves nothing behind.
    screen_.run(column_, row_, ' ', screen_.columns() - column_, colours_.bar);
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const auto attr = i == selected_ ? colours_.barSelected : colours_.bar;
        screen_.text(titleColumn(i), row_, " " + titles_[i].text, attr);
    }
    // The status line shows the highlighted title's hint; selected_ must index a title, so an
    // empty bar skips this.
    if (!titles_.empty()) {
        screen_.statusLine(titles_[selected_].hint);
    }
}

MenuResult MenuBar::run(KeyReader& keys) {
    const int count = static_cast<int>(titles_.size());
    for (;;) {
        // A new terminal size goes to the caller, which lays the screen anew.
        if (keys.resizePending()) {
            return MenuResult{0, Key{}};
        }
        draw();
        const Key key = keys.read();
        // Checked before the tables: the flagged Esc compares unequal to the table's plain Esc, so
        // it would otherwise be ignored.
        if (key.endOfInput) {
            return MenuResult{0, key};
        }
        // With no titles every key but end of input is dropped, which also keeps the modulo below
        // from dividing by zero.
        if (count == 0) {
            continue;
        }
        switch (barAction(key)) {
        case BarAction::kPreviousTitle:
            // Adding count - 1 instead of subtracting 1 keeps the result non-negative: with three
            // titles, 0 wraps to 2.
            selected_ = (selected_ + count - 1) % count;
            break;
        case BarAction::kNextTitle:
            selected_ = (selected_ + 1) % count;
            break;
        case BarAction::kChooseOrOpen:
            if (titles_[selected_].submenu.empty()) {
                return MenuResult{titles_[selected_].id, key};
            }
            // Enter on a title with items opens it just like Down.
            [[fallthrough]];
        case BarAction::kOpen:
            if (!titles_[selected_].submenu.empty()) {
                const DropResult result = openTitle(keys);
                if (result.outcome == Outcome::kChosen) {
                    return MenuResult{result.id, key};
                }
                if (result.outcome == Outcome::kEndOfInput) {
                    // A fresh end-of-input key is returned so the caller sees endOfInput set, not
                    // the Enter or Down that opened the menu.
                    return MenuResult{0, normaliseKey(platform::kEndOfInput)};
                }
            }
            break;
        case BarAction::kToCaller:
            return MenuResult{0, key};
        case BarAction::kIgnore:
            break;
        }
    }
}

// Opens the selected title's drop-down; Left and Right move it to the
// neighbouring title until one is chosen or the drop-downs are closed.
MenuBar::DropResult MenuBar::openTitle(KeyReader& keys) {
    const int count = static_cast<int>(titles_.size());
    for (;;) {
        draw();
        const DropResult result =
            runDropDown(titles_[selected_].submenu, titleColumn(selected_), row_ + 1, keys);
        // Only Left and Right from a drop-down, nested ones included, move to another title; any
        // other outcome goes straight back to run.
        if (result.outcome != Outcome::kLeft && result.outcome != Outcome::kRight) {
            return result;
        }
        selected_ = (selected_ + (result.outcome == Outcome::kLeft ? count - 1 : 1)) % count;
        // Moving onto a title without items closes the drop-downs and leaves that title
        // highlighted on the bar.
        if (titles_[selected_].submenu.empty()) {
            return DropResult{};
        }
    }
}

void MenuBar::drawDropDown(const std::vector<MenuItem>& items, const Rect& box, int selected) {
    screen_.box(box, BoxStyle{&kSingleFrame, colours_.frame, colours_.item, {}, true});
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& item = items[i];
        const int row = box.top + 1 + i;
        if (item.isSeparator()) {
            screen_.line(box.left, row, box.width(), kSingleFrame.leftTee, kSingleFrame.horizontal,
                         kSingleFrame.rightTee, colours_.frame);
            continue;
        }
        auto attr = colours_.item;
        if (i == selected) {
            attr = colours_.itemSelected;
        } else if (!item.enabled) {
            // A disabled item keeps the background nibble of the item colour and drops its
            // foreground.
            attr = static_cast<std::uint8_t>(colours_.item & 0xF0);
        }
        screen_.text(box.left + 1, row, " " + item.text, attr, box.width() - 2);
    }
    // When no item is selectable the status line is cleared.
    screen_.statusLine(selected >= 0 ? std::string_view(items[selected].hint) : "");
}

MenuBar::DropResult MenuBar::runDropDown(std::vector<MenuItem>& items, int left, int top,
                                         KeyReader& keys) {
    const Rect box = dropDownBox(items, left, top, screen_.columns());
    const ShadowOutputOff overlay(screen_);
    // -1 when nothing is selectable; then only Esc, Left, Right, a resize or end of input have any
    // effect.
    int selected = firstSelectable(items);
    DropResult result;
    for (;;) {
        drawDropDown(items, box, selected);
        const Key key = keys.read();
        if (key.endOfInput) {
            result.outcome = Outcome::kEndOfInput;
            break;
        }
        // A resize closes this drop-down with result as constructed, the same as Esc.
        if (key.resized) {
            break;
        }
        const DropAction action = dropAction(key);
        if (action == DropAction::kClose) {
            break;
        }
        if (action == DropAction::kLeftTitle || action == DropAction::kRightTitle) {
            result.outcome = action == DropAction::kLeftTitle ? Outcome::kLeft : Outcome::kRight;
            break;
        }
        if (selected < 0 || action == DropAction::kIgnore) {
            continue;
        }
        if (action != DropAction::kChoose) {
            selected = moveSelection(items, selected, action);
            continue;
        }
        MenuItem& item = items[selected];
        if (item.submenu.empty()) {
            result = DropResult{Outcome::kChosen, item.id};
            break;
        }
        // A nested drop-down opens from the middle of this box, one row below the selected item's
        // row (items start at box.top + 1). An inner kClosed keeps this drop-down open; every
        // other outcome closes this one too and is passed up.
        const DropResult inner =
            runDropDown(item.submenu, box.left + box.width() / 2, box.top + 2 + selected, keys);
        if (inner.outcome != Outcome::kClosed) {
            result = inner;
            break;
        }
    }
    // Each level restores the area under its own box and shadow on the way out, so nested boxes
    // vanish innermost first.
    screen_.restore(withShadow(box));
    return result;
}

} // namespace vantrel::screen
