#pragma once

#include "screen/keys.h"
#include "screen/text_screen.h"

#include <span>
#include <string>
#include <string_view>

namespace vantrel::screen {

enum class Align { kLeft, kCentre, kRight };
enum class Buttons { kOk, kCancel, kOkCancel };

inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;

struct MessageBoxShape {
    std::string_view title;
    std::span<const std::string> lines;
    Align align = Align::kCentre;
    // Null for a box without a frame.
    const FrameSet* frame = &kSingleFrame;
    std::uint8_t frameAttr = 0x1E;
    std::uint8_t textAttr = 0x1F;
    bool shadow = true;
    Buttons buttons = Buttons::kOk;
};

inline constexpr std::uint8_t kButtonSelectedAttr = 0x5F;
inline constexpr std::uint8_t kButtonAttr = 0x6F;

// The rectangle the box takes on a screen of `columns` x `rows` (shadow not
// included): the text width (longest line or title; with OK and Cancel at
// least both button texts plus 8) plus 4, the lines plus 5, centred.
Rect messageBoxRect(const TextScreen& screen, const MessageBoxShape& shape);

// Shows the box and waits for the user: kButtonOk or kButtonCancel. Esc, and
// the end of piped input, count as Cancel. The area under the box is
// restored before it returns.
int messageBox(TextScreen& screen, KeyReader& keys, const MessageBoxShape& shape);

} // namespace vantrel::screen
