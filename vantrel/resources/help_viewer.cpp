/*
 * Shows a help file. showHelp loads it behind a wait box, takes the listed topics and draws the
 * framed window and status line. It then runs a HelpWindow until Esc and restores the covered
 * screen. HelpWindow holds two ListWidgets, the topic list above the text area. The list's key
 * loop refills the text whenever the selection lands on another topic, and run passes focus back
 * and forth between the two.
 */
#include "resources/help_viewer.h"

#include "resources/help_file.h"
#include "resources/string_file.h"
#include "screen/list_widget.h"
#include "screen/ui_status.h"
#include "screen/wait_box.h"

#include <algorithm>
#include <memory>

namespace vantrel {
namespace {

using screen::Key;
using screen::KeyCode;
using screen::ListWidget;

constexpr int kMinMargin = 3;

screen::ListColours helpColours() {
    screen::ListColours colours;
    colours.normal = kHelpTextAttr;
    colours.focusedFrame = kHelpFrameAttr;
    colours.selected = kHelpSelectedAttr;
    colours.title = kHelpFrameAttr;
    colours.focusedTitle = kHelpFrameAttr;
    colours.scrollBar = kHelpFrameAttr;
    return colours;
}

// The open help window: the topic list over the text area.
class HelpWindow {
  public:
    HelpWindow(screen::TextScreen& screen, std::vector<const HelpTopic*> topics)
        : screen_(screen), topics_(std::move(topics)) {}
    bool build(const screen::Rect& window, std::string_view listTitle);
    void run(screen::KeyReader& keys);

  private:
    void showTopic();

    screen::TextScreen& screen_;
    std::vector<const HelpTopic*> topics_;
    std::unique_ptr<ListWidget> list_;
    std::unique_ptr<ListWidget> text_;
    // Index of the topic shown in the text area; it starts at -1 so the first showTopic always
    // fills it.
    int shown_ = -1;
};

bool HelpWindow::build(const screen::Rect& window, std::string_view listTitle) {
    // The list takes a third of the window height, at least 3 rows; both lists sit one cell inside
    // the window frame.
    const int listBottom = window.top + std::max(3, window.height() / 3);
    screen::ListShape list;
    list.frame = {window.left + 1, window.top + 1, window.right - 1, listBottom};
    list.title = std::string(listTitle);
    list.colours = helpColours();
    // Any key may change the selection: show the topic it lands on.
    list.keyLoop = [this](ListWidget&, const Key& key) {
        showTopic();
        return key.is(KeyCode::kEsc);
    };
    screen::ListShape text;
    text.frame = {window.left + 1, listBottom + 1, window.right - 1, window.bottom - 1};
    text.selectable = false;
    text.colours = helpColours();
    text.keyLoop = [](ListWidget&, const Key& key) { return key.is(KeyCode::kEsc); };
    // If either list cannot be created the viewer does not run, but showHelp still restores the
    // screen.
    if (ListWidget::create(screen_, std::move(list), list_) != screen::UiStatus::kOk ||
        ListWidget::create(screen_, std::move(text), text_) != screen::UiStatus::kOk)
        return false;
    std::vector<std::string> titles;
    for (const auto* topic : topics_)
        titles.push_back(narrowText(topic->title));
    list_->setRows(std::move(titles));
    return true;
}

void HelpWindow::showTopic() {
    const int selected = list_->selected();
    // Nothing is redrawn when the selection is unchanged or outside the topics.
    if (selected == shown_ || selected < 0 || selected >= static_cast<int>(topics_.size()))
        return;
    shown_ = selected;
    std::vector<std::string> lines;
    // Lines are wrapped two cells narrower than the text frame.
    for (const auto& line : wrapHelpText(topics_[selected]->text, text_->frame().width() - 2))
        lines.push_back(narrowText(line));
    text_->setRows(std::move(lines));
    text_->draw();
}

void HelpWindow::run(screen::KeyReader& keys) {
    showTopic();
    // Drawn again here so the text area appears even when showTopic drew nothing, as with no
    // topics.
    text_->draw();
    for (;;) {
        // Focus alternates between list and text. Esc from either closes the window, and any other
        // key that ends a run moves focus to the other list. Each list is redrawn after it loses
        // focus.
        list_->giveFocus();
        Key key = list_->run(keys);
        list_->takeFocus();
        list_->draw();
        if (key.is(KeyCode::kEsc))
            return;
        text_->giveFocus();
        key = text_->run(keys);
        text_->takeFocus();
        text_->draw();
        if (key.is(KeyCode::kEsc))
            return;
    }
}

} // namespace

// On 80 x 25 the sides are max(3, 4) = 4 and top and bottom are max(3, 2) = 3, giving columns 4 to
// 75 and rows 3 to 21.
screen::Rect helpWindowRect(int columns, int rows) {
    const int side = std::max(kMinMargin, columns * 5 / 100);
    const int topBottom = std::max(kMinMargin, rows * 10 / 100);
    return {side, topBottom, columns - 1 - side, rows - 1 - topBottom};
}

bool showHelp(screen::TextScreen& screen, screen::KeyReader& keys, platform::Dos& dos,
              std::string_view helpFile, std::string_view topicListTitle,
              std::string_view statusText) {
    HelpFile help;
    {
        screen::WaitBox wait(screen);
        wait.show();
        if (!loadHelpFile(dos, helpFile, help))
            return false;
    }
    auto topics = help.listedTopics();
    // A listed topic missing from the table ends here with true and nothing drawn.
    if (!topics)
        return true;
    const auto window = helpWindowRect(screen.columns(), screen.rows());
    const auto title = narrowText(help.title);
    // Taken before drawing so the restore below covers the window and its shadow.
    const screen::Rect area = screen::withShadow(window);
    {
        screen::ShadowOutputOff boxDrawing(screen);
        // Index entry 0 may end in a line feed, so only the text before it titles the frame.
        screen.box(window, {&screen::kDoubleFrame, kHelpFrameAttr, kHelpTextAttr,
                            std::string_view(title).substr(0, title.find('\n')), true});
        screen.statusLine(statusText);
        HelpWindow viewer(screen, std::move(*topics));
        if (viewer.build(window, topicListTitle))
            viewer.run(keys);
    }
    screen.restore(area);
    // The status row is restored apart from its first and last column.
    screen.restore({1, screen.statusRow(), screen.columns() - 2, screen.statusRow()});
    return true;
}

} // namespace vantrel
