/*
 * Implements a one-line edit box. editLine redraws the field, places the hardware cursor, reads a
 * key, and then either edits the text or ends with that key's code. Edits go through the motion
 * table, typing or Backspace. The field keeps its cursor, scroll and fresh flag between calls, so
 * a caller can re-enter editLine after handling Tab or Insert and go on where it stopped.
 * drawEditField clamps cursor and scroll as well as drawing, so it runs before the cursor position
 * is computed from them.
 */
#include "screen/edit_line.h"

#include <algorithm>
#include <array>

namespace vantrel::screen {
namespace {

constexpr std::uint8_t kCharDel = 0x7F;

int length(const std::string& text) {
    return static_cast<int>(text.size());
}

// Never negative: maxLength 256 allows 255 characters, and maxLength 0 or 1 allows none.
int capacity(const EditField& field) {
    return std::max(0, field.maxLength - 1);
}

// Plain character keys only (no key code), from space upward, excluding DEL.
bool printable(const Key& key) {
    return key.code == KeyCode::kNone && key.ch >= kCharSpace && key.ch != kCharDel;
}

void moveLeft(EditField& f) {
    f.cursor = std::max(0, f.cursor - 1);
}
void moveRight(EditField& f) {
    f.cursor = std::min(length(f.text), f.cursor + 1);
}
void moveHome(EditField& f) {
    f.cursor = 0;
}
void moveEnd(EditField& f) {
    f.cursor = length(f.text);
}
void deleteAt(EditField& f) {
    if (f.cursor < length(f.text)) {
        f.text.erase(static_cast<std::size_t>(f.cursor), 1);
    }
}

struct Motion {
    KeyCode code;
    void (*action)(EditField&);
};

// Keys that edit or move inside the box without ending it.
constexpr std::array kMotions{
    Motion{KeyCode::kLeft, moveLeft},   Motion{KeyCode::kRight, moveRight},
    Motion{KeyCode::kHome, moveHome},   Motion{KeyCode::kEnd, moveEnd},
    Motion{KeyCode::kDelete, deleteAt},
};

// Keys that end the box, returned as their codes.
constexpr std::array kEndingCodes{KeyCode::kEsc, KeyCode::kUp, KeyCode::kDown,
                                  KeyCode::kF1,  KeyCode::kF5, KeyCode::kF6};

void backspace(EditField& f) {
    // Right after focus, Backspace clears the whole text instead of one character.
    if (f.fresh) {
        f.text.clear();
        f.cursor = 0;
        return;
    }
    // At position 0 nothing is deleted.
    if (f.cursor > 0) {
        f.text.erase(static_cast<std::size_t>(--f.cursor), 1);
    }
}

void type(EditField& f, char ch, bool overwrite) {
    if (f.fresh) {
        f.text.clear();
        f.cursor = 0;
    }
    // Overwrite replaces only inside the text; at its end it inserts, still limited by capacity.
    // Example: capacity 3, text "abc", cursor 1: overwrite gives "axc", insert is refused.
    const bool replaces = overwrite && f.cursor < length(f.text);
    if (!replaces && length(f.text) >= capacity(f)) {
        return;
    }
    if (replaces) {
        f.text[static_cast<std::size_t>(f.cursor)] = ch;
    } else {
        f.text.insert(static_cast<std::size_t>(f.cursor), 1, ch);
    }
    ++f.cursor;
}

// Handles a key that stays inside the box; false when it was ignored.
bool edit(EditField& f, const Key& key, bool overwrite) {
    if (printable(key)) {
        type(f, static_cast<char>(key.ch), overwrite);
        return true;
    }
    // Backspace is a character key, so it is tested apart from the motion table.
    if (key.isChar(kCharBackspace)) {
        backspace(f);
        return true;
    }
    for (const Motion& motion : kMotions) {
        if (key.is(motion.code)) {
            motion.action(f);
            return true;
        }
    }
    return false;
}

// The code that ends the box for this key, or 0 when it does not.
int endingCode(const Key& key) {
    // Enter and Tab return their character codes, the other ending keys their KeyCode values,
    // which the kEdit constants mirror.
    if (key.isChar(kCharEnter)) {
        return kEditEnter;
    }
    if (key.isChar(kCharTab)) {
        return kEditTab;
    }
    for (const KeyCode code : kEndingCodes) {
        if (key.is(code)) {
            return static_cast<int>(code);
        }
    }
    return 0;
}

} // namespace

void EditField::focus() {
    fresh = true;
    cursor = length(text);
}

void EditField::setText(std::string value) {
    // Cut to capacity before storing; scroll resets and focus puts the cursor after the text.
    value.resize(std::min(value.size(), static_cast<std::size_t>(capacity(*this))));
    text = std::move(value);
    scroll = 0;
    focus();
}

void drawEditField(TextScreen& screen, EditField& field) {
    // text and cursor are public and may disagree, so the cursor is clamped before it is used.
    field.cursor = std::clamp(field.cursor, 0, length(field.text));
    if (field.cursor < field.scroll) {
        field.scroll = field.cursor;
    } else if (field.cursor >= field.scroll + field.width) {
        // Example: width 10, cursor 15, scroll 0 gives scroll 6, so the cursor sits in the last
        // cell (15 − 6 = 9).
        field.scroll = field.cursor - field.width + 1;
    }
    // No blank room at the end while earlier characters are hidden.
    field.scroll = std::clamp(field.scroll, 0, std::max(0, length(field.text) - field.width + 1));
    const std::string_view shown =
        std::string_view(field.text)
            .substr(std::min(field.text.size(), static_cast<std::size_t>(field.scroll)));
    screen.text(field.column, field.row, shown, field.attr, field.width);
}

int editLine(TextScreen& screen, KeyReader& keys, EditField& field) {
    screen.showCursor(true);
    int result = 0;
    while (result == 0) {
        drawEditField(screen, field);
        screen.device().setCursorPosition(field.column + field.cursor - field.scroll, field.row);
        const Key key = keys.read();
        if (key.is(KeyCode::kInsert)) {
            // Insert switches the mode shared by every edit box and ends the box so the owner can
            // redraw its mode mark.
            screen.desk().setOverwriteMode(!screen.desk().overwriteMode());
            result = kEditInsert;
        } else if (edit(field, key, screen.desk().overwriteMode())) {
            // Any handled key clears fresh, including motions: after pressing Left, typing inserts
            // instead of replacing the text.
            field.fresh = false;
        } else {
            // Keys neither handled nor ending give 0, so the loop reads another key.
            result = endingCode(key);
        }
    }
    // The owner may draw over the box next: the field shows its final state.
    drawEditField(screen, field);
    screen.showCursor(false);
    return result;
}

} // namespace vantrel::screen
