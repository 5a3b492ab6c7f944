#pragma once

#include "screen/keys.h"
#include "screen/text_screen.h"
#include "screen/ui_status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::screen {

struct ListColours {
    std::uint8_t normal = 0x07;
    std::uint8_t focusedFrame = 0x0F;
    // Track and thumb of both scroll bars.
    std::uint8_t scrollBar = 0x15;
    std::uint8_t selected = 0x70;
    std::uint8_t title = 0x07;
    std::uint8_t focusedTitle = 0x0F;
};

class ListWidget;

// The owner's part of a list's key loop: called after the list has handled
// each key; true ends the loop with that key.
using ListKeyLoop = std::function<bool(ListWidget&, const Key&)>;

struct ListShape {
    Rect frame;
    // Without a selection Up and Down scroll the view.
    bool selectable = true;
    // Column header text; empty for none.
    std::string header;
    std::string title;
    ListColours colours;
    ListKeyLoop keyLoop;
};

// Rows kept by the list's owner (the list reads them at each draw).
class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual std::string_view row(int index) const = 0;
};

// A framed list of text rows with an optional column header, selection,
// horizontal scrolling and scroll bars.
class ListWidget {
  public:
    // UiStatus::kListTooSmall when the frame is narrower than 7 columns, lower
    // than 3 rows, or leaves no line for rows under a column header.
    static UiStatus create(TextScreen& screen, ListShape shape, std::unique_ptr<ListWidget>& out);
    // Only create() makes lists: the tag keeps the constructor to it.
    struct CreateTag {
      private:
        CreateTag() = default;
        friend class ListWidget;
    };
    ListWidget(TextScreen& screen, ListShape shape, CreateTag);
    ~ListWidget();
    ListWidget(const ListWidget&) = delete;
    ListWidget& operator=(const ListWidget&) = delete;

    void setRows(std::vector<std::string> rows);
    // Shows rows kept by the owner; null goes back to the list's own rows.
    void setSource(const RowSource* source);
    // Call after the rows changed: measures them and keeps the view inside.
    void rowsChanged();
    // Column widths in the row layout: each column is its width plus one
    // separator cell, so boundaries stand at w0, w0+w1+1, ...
    void setColumns(std::span<const int> widths);
    void setTitle(std::string title) { shape_.title = std::move(title); }

    void draw();
    void registerInChain() { screen_.desk().registerList(*this); }
    void removeFromChain() { screen_.desk().unregisterList(*this); }
    void giveFocus();
    void takeFocus();
    bool focused() const { return focused_; }

    // Handles one key and redraws; true for the keys that end the key loop
    // (Tab and F10).
    bool handleKey(const Key& key);
    // Draws, then handles keys until Tab, F10, the owner's key loop or the
    // end of input (returned as Esc) ends it; returns that key.
    Key run(KeyReader& keys);

    int rowCount() const;
    std::string_view row(int index) const;
    // The row as shown: cut at its first line end.
    std::string_view shownRow(int index) const;
    int visibleRows() const;
    int firstShown() const { return first_; }
    // The selected row; -1 in lists without selection.
    int selected() const { return shape_.selectable ? selected_ : -1; }
    void select(int index);
    int offset() const { return offset_; }
    int longestRow() const { return longest_; }
    const std::vector<int>& boundaries() const { return boundaries_; }
    const Rect& frame() const { return shape_.frame; }

  private:
    int headerLines() const { return shape_.header.empty() ? 0 : 2; }
    int innerWidth() const { return shape_.frame.width() - 2; }
    int maxFirst() const;
    int maxOffset() const;
    std::uint8_t frameAttr() const;
    void keepSelectionVisible();
    void clampView();

    void drawHeader();
    void drawRows();
    void drawScrollBars();

    void lineUp();
    void lineDown();
    void pageUp();
    void pageDown();
    void columnLeft();
    void columnRight();
    void firstColumn();
    void lastColumn();
    void firstRow();
    void lastRow();
    void nextColumn();
    void previousColumn();
    void scrollTo(int offset);
    std::vector<int> columnStarts() const;

    TextScreen& screen_;
    ListShape shape_;
    std::vector<std::string> rows_;
    const RowSource* source_ = nullptr;
    std::vector<int> boundaries_;
    int first_ = 0;
    int selected_ = 0;
    int offset_ = 0;
    int longest_ = 0;
    bool focused_ = false;

    struct Binding {
        KeyCode code;
        void (ListWidget::*action)();
    };
    static const Binding kBindings[];
};

} // namespace vantrel::screen
