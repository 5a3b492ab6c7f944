/*
 * Shows a centred, framed box with lines of text and a percentage bar. The box is drawn with
 * shadow output off, so close or the destructor removes it by restoring the box and its shadow
 * from the shadow cells. open sizes and draws the box and resets the bar. update turns a
 * percentage into a count of filled cells, and drawBar repaints only when that count changes.
 */
#include "screen/progress_box.h"

#include <algorithm>
#include <string_view>

namespace vantrel::screen {
namespace {

constexpr std::string_view kStartLabel = "0% ";
constexpr std::string_view kEndLabel = " 100%";
// The bar is at least this wide besides its labels.
constexpr int kMinBar = 20;
constexpr std::uint8_t kBarChar = 0xDB;

int labelsWidth() {
    return static_cast<int>(kStartLabel.size() + kEndLabel.size());
}

} // namespace

ProgressBox::~ProgressBox() {
    if (open_) {
        screen_.restore(withShadow(box_));
    }
}

void ProgressBox::open(std::span<const std::string> lines) {
    // Reopening first removes the previous box, whose size may differ.
    if (open_) {
        screen_.restore(withShadow(box_));
    }
    // The inner width is the larger of the labels plus kMinBar and the longest line. The bar gets
    // what the labels leave, so a 40-character line gives a 32-cell bar.
    int inner = labelsWidth() + kMinBar;
    for (const std::string& line : lines) {
        inner = std::max(inner, static_cast<int>(line.size()));
    }
    barWidth_ = inner - labelsWidth();
    // Frame, blank row, the lines, blank row, the bar, blank row, frame.
    const int width = inner + 4;
    const int height = static_cast<int>(lines.size()) + 6;
    const int left = (screen_.columns() - width) / 2;
    const int top = (screen_.rows() - height) / 2;
    box_ = Rect{left, top, left + width - 1, top + height - 1};

    const ShadowOutputOff overlay(screen_);
    screen_.box(box_, BoxStyle{&kSingleFrame, kProgressFrameAttr, kProgressTextAttr, {}, true});
    int row = top + 2;
    for (const std::string& line : lines) {
        const int column = left + 2 + (inner - static_cast<int>(line.size())) / 2;
        screen_.text(column, row++, line, kProgressTextAttr);
    }
    screen_.text(left + 2, box_.bottom - 2, kStartLabel, kProgressTextAttr);
    screen_.text(left + 2 + static_cast<int>(kStartLabel.size()) + barWidth_, box_.bottom - 2,
                 kEndLabel, kProgressTextAttr);
    open_ = true;
    // Setting -1 here makes the drawBar(0) below draw the empty bar instead of skipping it.
    filled_ = -1;
    drawBar(0);
}

void ProgressBox::update(int percent) {
    if (!open_) {
        return;
    }
    percent = std::clamp(percent, 0, 100);
    // Integer division rounds down: with a 20-cell bar, 37% fills 740 / 100 = 7 cells.
    drawBar(percent * barWidth_ / 100);
}

void ProgressBox::drawBar(int filled) {
    // An unchanged count skips both the repaint and the refresh.
    if (filled == filled_) {
        return;
    }
    const ShadowOutputOff overlay(screen_);
    const int column = box_.left + 2 + static_cast<int>(kStartLabel.size());
    const int row = box_.bottom - 2;
    screen_.run(column, row, kBarChar, filled, kProgressFilledAttr);
    screen_.run(column + filled, row, kBarChar, barWidth_ - filled, kProgressEmptyAttr);
    filled_ = filled;
    screen_.refresh();
}

void ProgressBox::close() {
    if (!open_) {
        return;
    }
    clock_.delay(kProgressCloseDelayMs);
    screen_.restore(withShadow(box_));
    open_ = false;
}

} // namespace vantrel::screen
