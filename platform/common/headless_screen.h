#pragma once

#include "common/screen_buffer.h"
#include "platform/screen.h"

#include <optional>
#include <string>

namespace common {

// A text screen held in memory only, for pipes and tests. It offers the modes
// up to 80 x 50. dump() shows it as text; with a dump file, every refresh()
// rewrites that file with the dump (BMC_SCREEN_DUMP).
class HeadlessScreen final : public platform::Screen {
  public:
    explicit HeadlessScreen(std::optional<std::string> dumpFile = std::nullopt)
        : dumpFile_(std::move(dumpFile)) {}

    bool setMode(int columns, int rows) override;
    platform::ScreenSize size() const override { return buffer_.size(); }
    void write(int column, int row, std::string_view cp437, std::uint8_t attr) override {
        buffer_.write(column, row, cp437, attr);
    }
    platform::Cell cellAt(int column, int row) const override {
        return buffer_.cellAt(column, row);
    }
    void clear(std::uint8_t attr) override { buffer_.clear(attr); }
    void setCursorShape(std::uint16_t shape) override { buffer_.cursorShape = shape; }
    void setCursorPosition(int column, int row) override;
    void refresh() override;

    // The rows as UTF-8, blanks at their ends left out, each ending in "\n".
    std::string text() const;
    // A legend line "attributes 0=07 1=1F" (one symbol per attribute, by
    // value) and then a row of symbols per screen row, one per cell.
    std::string attributeMap() const;
    // "screen 80x25 cursor 12,7 shown" (or "hidden"), the text and the map.
    std::string dump() const;

  private:
    ScreenBuffer buffer_;
    std::optional<std::string> dumpFile_;
};

} // namespace common
