/*
 * Shows a centred, framed wait message and later restores the screen under it. shown_ makes show
 * and remove idempotent, and remove restores the recorded box plus its shadow.
 */
#include "screen/wait_box.h"

namespace vantrel::screen {

Rect WaitBox::rect() const {
    // One blank column between the text and each side of the frame.
    const int width = static_cast<int>(screen_.desk().texts().waitText.size()) + 4;
    const int height = 3;
    // A 20-character text gives width 24; on 80 columns left is 28, so the box spans columns 28 to
    // 51.
    const int left = (screen_.columns() - width) / 2;
    const int top = (screen_.rows() - height) / 2;
    return Rect{left, top, left + width - 1, top + height - 1};
}

void WaitBox::show() {
    if (shown_) {
        return;
    }
    const Rect box = rect();
    drawn_ = box;
    const ShadowOutputOff overlay(screen_);
    screen_.box(box, BoxStyle{&kSingleFrame, kWaitFrameAttr, kWaitTextAttr, {}, true});
    screen_.text(box.left + 2, box.top + 1, screen_.desk().texts().waitText, kWaitTextAttr);
    screen_.refresh();
    shown_ = true;
}

void WaitBox::remove() {
    if (!shown_) {
        return;
    }
    screen_.restore(withShadow(drawn_));
    shown_ = false;
}

} // namespace vantrel::screen
