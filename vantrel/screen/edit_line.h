#pragma once

#include "screen/keys.h"
#include "screen/text_screen.h"

#include <cstdint>
#include <string>

namespace vantrel::screen {

// What editLine returns: the key that ended it.
inline constexpr int kEditInsert = static_cast<int>(KeyCode::kInsert);
inline constexpr int kEditEnter = kCharEnter;
inline constexpr int kEditEsc = static_cast<int>(KeyCode::kEsc);
inline constexpr int kEditTab = kCharTab;
inline constexpr int kEditUp = static_cast<int>(KeyCode::kUp);
inline constexpr int kEditDown = static_cast<int>(KeyCode::kDown);
inline constexpr int kEditF1 = static_cast<int>(KeyCode::kF1);
inline constexpr int kEditF5 = static_cast<int>(KeyCode::kF5);
inline constexpr int kEditF6 = static_cast<int>(KeyCode::kF6);

// A one-line edit box and its state between calls of editLine.
struct EditField {
    int column = 0;
    int row = 0;
    std::string text;
    // Cells shown; the text scrolls inside them.
    int width = 1;
    // The text holds at most maxLength - 1 characters.
    int maxLength = 256;
    std::uint8_t attr = 0x1F;

    // Index of the insertion point in the text, and of the first shown character.
    int cursor = 0;
    int scroll = 0;
    // Set when the box gets the focus: the first printable key or Backspace
    // then replaces the whole text.
    bool fresh = true;

    // The box gets the focus: cursor after the text, next typing replaces it.
    void focus();
    // Replaces the text from outside (cut to maxLength - 1) and focuses.
    void setText(std::string value);
};

// Shows the field, scrolled so that the cursor is visible.
void drawEditField(TextScreen& screen, EditField& field);

// Runs the edit box until a key ends it and returns that key's code:
// kEditEnter, kEditEsc (also at the end of piped input), kEditTab, kEditUp,
// kEditDown, kEditF1, kEditF5, kEditF6, or kEditInsert after switching the
// screen's insert/overwrite mode. The hardware cursor marks the insertion
// point while the box runs and is hidden when it returns.
int editLine(TextScreen& screen, KeyReader& keys, EditField& field);

} // namespace vantrel::screen
