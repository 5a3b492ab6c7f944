#pragma once

#include "common/screen_buffer.h"
#include "platform/screen.h"

namespace common {

// A text screen on the terminal through ncursesw: CP437 shown as Unicode,
// CGA attributes as colours. ncurses starts only with the first setMode, so
// a program that never sets a mode leaves the terminal as it was. The
// terminal's size decides which modes are offered. Without `colours`
// (NO_COLOR) the attributes become bold and reverse video only.
class CursesScreen final : public platform::Screen {
  public:
    explicit CursesScreen(bool colours = true) : colours_(colours) {}
    ~CursesScreen() override;
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

    bool setMode(int columns, int rows) override;
    platform::ScreenSize size() const override { return buffer_.size(); }
    void write(int column, int row, std::string_view cp437, std::uint8_t attr) override;
    platform::Cell cellAt(int column, int row) const override {
        return buffer_.cellAt(column, row);
    }
    void clear(std::uint8_t attr) override;
    void setCursorShape(std::uint16_t shape) override;
    void setCursorPosition(int column, int row) override;
    void refresh() override;

  private:
    bool start();
    void drawCell(int column, int row);
    void drawAll();

    ScreenBuffer buffer_;
    bool colours_ = true;
    bool started_ = false;
};

} // namespace common
