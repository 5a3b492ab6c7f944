#include "screen/menu_bar.h"

#include "screen/ui_status.h"

#include <algorithm>

namespace vantrel::screen {
namespace {

// Keys the bar hands to its caller while no drop-down is open.
bool returnedToCaller(const Key& key) {
    static constexpr KeyCode kCodes[] = {
        KeyCode::kHome, KeyCode::kEnd, KeyCode::kInsert, KeyCode::kDelete, KeyCode::kF1,
        KeyCode::kF2,   KeyCode::kF3,  KeyCode::kF4,     KeyCode::kF5,     KeyCode::kF6,
        KeyCode::kF7,   KeyCode::kF8,  KeyCode::kF9,     KeyCode::kF10};
    if (key.isChar(kCharTab) || key.isChar(kCharSpace)) {
        return true;
    }
    return std::find(std::begin(kCodes), std::end(kCodes), key.code) != std::end(kCodes);
}

// The selectable item after (step +1) or before (step -1) `from`, wrapping;
// -1 when there is none.
int stepSelectable(const std::vector<MenuItem>& items, int from, int step) {
    const int count = static_cast<int>(items.size());
    for (int i = 1; i <= count; ++i) {
        const int index = ((from + step * i) % count + count) % count;
        if (items[index].selectable()) {
            return index;
        }
    }
    return -1;
}

int firstSelectable(const std::vector<MenuItem>& items) {
    return stepSelectable(items, -1, +1);
}

int lastSelectable(const std::vector<MenuItem>& items) {
    return stepSelectable(items, static_cast<int>(items.size()), -1);
}

// Depth-first search by identifier; separators share one identifier and
// are never found.
template <class Items>
auto findIn(Items& items, std::uint32_t id) -> decltype(&items.front()) {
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
    const int width = static_cast<int>(longest) + 4;
    left = std::max(0, std::min(left, columns - width));
    return Rect{left, top, left + width - 1, top + static_cast<int>(items.size()) + 1};
}

} // namespace

MenuBar::MenuBar(TextScreen& screen, std::vector<MenuItem> titles, int column, int row,
                 MenuColours colours)
    : screen_(screen), titles_(std::move(titles)), column_(column), row_(row), colours_(colours) {}

std::int32_t MenuBar::attachDropDown(std::uint32_t titleId, std::vector<MenuItem> items) {
    for (MenuItem& title : titles_) {
        if (title.id == titleId) {
            title.submenu = std::move(items);
            return kStatusOk;
        }
    }
    return kStatusMenuItemNotFound;
}

const MenuItem* MenuBar::findItem(std::uint32_t id) const {
    return findIn(titles_, id);
}

std::int32_t MenuBar::setItemText(std::uint32_t id, std::string text, std::string hint) {
    MenuItem* item = findIn(titles_, id);
    if (item == nullptr) {
        return kStatusMenuItemNotFound;
    }
    item->text = std::move(text);
    item->hint = std::move(hint);
    return kStatusOk;
}

std::int32_t MenuBar::enableItem(std::uint32_t id, bool enabled) {
    MenuItem* item = findIn(titles_, id);
    if (item == nullptr) {
        return kStatusMenuItemNotFound;
    }
    item->enabled = enabled;
    return kStatusOk;
}

int MenuBar::titleColumn(int index) const {
    int column = column_;
    for (int i = 0; i < index; ++i) {
        column += static_cast<int>(titles_[i].text.size()) + 2;
    }
    return column;
}

void MenuBar::draw() {
    screen_.run(column_, row_, ' ', screen_.columns() - column_, colours_.bar);
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const auto attr = i == selected_ ? colours_.barSelected : colours_.bar;
        screen_.text(titleColumn(i), row_, " " + titles_[i].text, attr);
    }
    if (!titles_.empty()) {
        screen_.statusLine(titles_[selected_].hint);
    }
}

MenuResult MenuBar::run(KeyReader& keys) {
    const int count = static_cast<int>(titles_.size());
    for (;;) {
        draw();
        const Key key = keys.read();
        if (key.endOfInput) {
            return MenuResult{0, key};
        }
        if (count == 0) {
            continue;
        }
        if (key.is(KeyCode::kLeft) || key.is(KeyCode::kRight)) {
            selected_ = (selected_ + (key.is(KeyCode::kLeft) ? count - 1 : 1)) % count;
        } else if (key.isChar(kCharEnter) || key.is(KeyCode::kDown)) {
            if (titles_[selected_].submenu.empty()) {
                if (key.isChar(kCharEnter)) {
                    return MenuResult{titles_[selected_].id, key};
                }
                continue;
            }
            const DropResult result = openTitle(keys);
            if (result.outcome == Outcome::kChosen) {
                return MenuResult{result.id, key};
            }
            if (result.outcome == Outcome::kEndOfInput) {
                return MenuResult{0, normaliseKey(platform::kEndOfInput)};
            }
        } else if (returnedToCaller(key)) {
            return MenuResult{0, key};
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
        if (result.outcome != Outcome::kLeft && result.outcome != Outcome::kRight) {
            return result;
        }
        selected_ = (selected_ + (result.outcome == Outcome::kLeft ? count - 1 : 1)) % count;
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
            attr = static_cast<std::uint8_t>(colours_.item & 0xF0);
        }
        screen_.text(box.left + 1, row, " " + item.text, attr, box.width() - 2);
    }
    screen_.statusLine(selected >= 0 ? std::string_view(items[selected].hint) : "");
}

MenuBar::DropResult MenuBar::runDropDown(std::vector<MenuItem>& items, int left, int top,
                                         KeyReader& keys) {
    const Rect box = dropDownBox(items, left, top, screen_.columns());
    const ShadowOutputOff overlay(screen_);
    int selected = firstSelectable(items);
    DropResult result;
    for (;;) {
        drawDropDown(items, box, selected);
        const Key key = keys.read();
        if (key.endOfInput) {
            result.outcome = Outcome::kEndOfInput;
            break;
        }
        if (key.is(KeyCode::kEsc)) {
            break;
        }
        if (key.is(KeyCode::kLeft) || key.is(KeyCode::kRight)) {
            result.outcome = key.is(KeyCode::kLeft) ? Outcome::kLeft : Outcome::kRight;
            break;
        }
        if (selected < 0) {
            continue;
        }
        if (key.is(KeyCode::kUp) || key.is(KeyCode::kDown)) {
            selected = stepSelectable(items, selected, key.is(KeyCode::kUp) ? -1 : +1);
        } else if (key.is(KeyCode::kPageUp)) {
            selected = firstSelectable(items);
        } else if (key.is(KeyCode::kPageDown)) {
            selected = lastSelectable(items);
        } else if (key.isChar(kCharEnter)) {
            MenuItem& item = items[selected];
            if (item.submenu.empty()) {
                result = DropResult{Outcome::kChosen, item.id};
                break;
            }
            const DropResult inner =
                runDropDown(item.submenu, box.left + box.width() / 2, box.top + 2 + selected, keys);
            if (inner.outcome != Outcome::kClosed) {
                result = inner;
                break;
            }
        }
    }
    screen_.restore(withShadow(box));
    return result;
}

} // namespace vantrel::screen
