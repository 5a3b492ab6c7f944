#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace vantrel::screen {

class ListWidget;

// Texts the toolkit shows on its own; the viewer replaces them with its
// language strings at start-up.
struct ToolkitTexts {
    std::string okButton = " OK ";
    std::string cancelButton = " Cancel ";
    std::string waitText = " Please wait... ";
};

// What the widgets share beyond the cells: the toolkit's texts, the edit
// boxes' insert or overwrite mode, and the chain of registered lists with
// the one that has the focus.
class Desk {
  public:
    ToolkitTexts& texts() { return texts_; }
    const ToolkitTexts& texts() const { return texts_; }
    // Insert or overwrite: one mode for every edit box, switched by Insert.
    bool overwriteMode() const { return overwrite_; }
    void setOverwriteMode(bool on) { overwrite_ = on; }

    void registerList(ListWidget& list) {
        if (std::find(lists_.begin(), lists_.end(), &list) == lists_.end()) {
            lists_.push_back(&list);
        }
    }
    void unregisterList(ListWidget& list) {
        std::erase(lists_, &list);
        if (focus_ == &list) {
            focus_ = nullptr;
        }
    }
    const std::vector<ListWidget*>& lists() const { return lists_; }
    ListWidget* focus() const { return focus_; }
    void setFocus(ListWidget* list) { focus_ = list; }

  private:
    ToolkitTexts texts_;
    bool overwrite_ = false;
    std::vector<ListWidget*> lists_;
    ListWidget* focus_ = nullptr;
};

} // namespace vantrel::screen
