/*
 * Shows a modal message box. messageBoxRect sizes the box from its title, lines and buttons and
 * centres it. messageBox draws the box with shadow output off, then loops: it draws the buttons,
 * reads a key and passes it to step, until a key closes the box. Because the drawing skipped the
 * shadow cells, the box and any shadow it casts are removed by restoring that area from the shadow
 * cells.
 */
#include "screen/message_box.h"

#include <algorithm>

namespace vantrel::screen {
namespace {

constexpr std::uint8_t kMarkerLeft = 0x10;
constexpr std::uint8_t kMarkerRight = 0x11;
// Columns between the OK and Cancel buttons.
constexpr int kButtonGap = 2;

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

// Left starts the line one column in from the left edge. Right ends it just before the right edge.
// Centre uses integer division: a box at column 10, 20 wide, with a 6-character line gives 10 +
// (20 - 6) / 2 = 17.
int lineColumn(const Rect& box, std::string_view line, Align align) {
    switch (align) {
    case Align::kLeft:
        return box.left + 1;
    case Align::kRight:
        return box.right - length(line);
    case Align::kCentre:
        break;
    }
    return box.left + (box.width() - length(line)) / 2;
}

// A button takes its text length plus 2 columns, with a marker (a blank when not selected) on each
// side of the text.
void drawButton(TextScreen& screen, int column, int row, std::string_view text, bool selected) {
    const auto attr = selected ? kButtonSelectedAttr : kButtonAttr;
    screen.putChar(column, row, selected ? kMarkerLeft : ' ', attr);
    screen.text(column + 1, row, text, attr);
    screen.putChar(column + 1 + length(text), row, selected ? kMarkerRight : ' ', attr);
}

void drawButtons(TextScreen& screen, const Rect& box, Buttons buttons, int selected) {
    const ToolkitTexts& texts = screen.desk().texts();
    const int row = box.bottom - 1;
    // A single-button box centres its one button and always draws it as selected.
    if (buttons != Buttons::kOkCancel) {
        const std::string& text = buttons == Buttons::kOk ? texts.okButton : texts.cancelButton;
        drawButton(screen, box.left + (box.width() - length(text) - 2) / 2, row, text, true);
        return;
    }
    const int okWidth = length(texts.okButton) + 2;
    const int total = okWidth + kButtonGap + length(texts.cancelButton) + 2;
    const int column = box.left + (box.width() - total) / 2;
    drawButton(screen, column, row, texts.okButton, selected == kButtonOk);
    drawButton(screen, column + okWidth + kButtonGap, row, texts.cancelButton,
               selected == kButtonCancel);
}

// What one key does: the button now selected, and whether the box closes.
struct KeyStep {
    int selected;
    bool done;
};

// Esc yields Cancel, even in an OK-only box. Enter, Space and F3 close on the current button. Only
// an OK and Cancel box moves the selection: Right picks Cancel, Left picks OK, and Tab or Page Up
// toggle.
KeyStep step(const Key& key, Buttons buttons, int selected) {
    if (key.is(KeyCode::kEsc)) {
        return {kButtonCancel, true};
    }
    if (key.isChar(kCharEnter) || key.isChar(kCharSpace) || key.is(KeyCode::kF3)) {
        return {selected, true};
    }
    if (buttons != Buttons::kOkCancel) {
        return {selected, false};
    }
    if (key.is(KeyCode::kRight)) {
        return {kButtonCancel, false};
    }
    if (key.is(KeyCode::kLeft)) {
        return {kButtonOk, false};
    }
    if (key.isChar(kCharTab) || key.is(KeyCode::kPageUp)) {
        return {selected == kButtonOk ? kButtonCancel : kButtonOk, false};
    }
    return {selected, false};
}

} // namespace

Rect messageBoxRect(const TextScreen& screen, const MessageBoxShape& shape) {
    int width = length(shape.title);
    for (const std::string& line : shape.lines) {
        width = std::max(width, length(line));
    }
    if (shape.buttons == Buttons::kOkCancel) {
        const ToolkitTexts& texts = screen.desk().texts();
        width = std::max(width, length(texts.okButton) + length(texts.cancelButton) + 8);
    }
    // Four extra columns and five extra rows give room around the lines. The rows are the two
    // edges, a blank row above the lines and the button row with the blank above it. Integer
    // division puts any odd remainder on the right or bottom: a 31-wide box on 80 columns starts
    // at column 24.
    const int boxWidth = width + 4;
    const int boxHeight = static_cast<int>(shape.lines.size()) + 5;
    const int left = (screen.columns() - boxWidth) / 2;
    const int top = (screen.rows() - boxHeight) / 2;
    return Rect{left, top, left + boxWidth - 1, top + boxHeight - 1};
}

int messageBox(TextScreen& screen, KeyReader& keys, const MessageBoxShape& shape) {
    const Rect box = messageBoxRect(screen, shape);
    // A Cancel-only box starts on Cancel, so it can only return Cancel.
    int selected = shape.buttons == Buttons::kCancel ? kButtonCancel : kButtonOk;
    {
        const ShadowOutputOff overlay(screen);
        screen.box(
            box, BoxStyle{shape.frame, shape.frameAttr, shape.textAttr, shape.title, shape.shadow});
        // With a frame or a title the lines start two rows down, leaving a blank row under the top
        // edge.
        const bool spaced = shape.frame != nullptr || !shape.title.empty();
        int row = box.top + (spaced ? 2 : 1);
        for (const std::string& line : shape.lines) {
            screen.text(lineColumn(box, line, shape.align), row++, line, shape.textAttr);
        }
        for (;;) {
            drawButtons(screen, box, shape.buttons, selected);
            const KeyStep next = step(keys.read(), shape.buttons, selected);
            selected = next.selected;
            if (next.done) {
                break;
            }
        }
    }
    // This runs after the guard has put shadow output back. restore writes only to the device, so
    // the shadow still holds what lay under the box.
    screen.restore(shape.shadow ? withShadow(box) : box);
    return selected;
}

} // namespace vantrel::screen
