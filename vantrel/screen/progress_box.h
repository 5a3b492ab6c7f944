#pragma once

#include "platform/clock.h"
#include "screen/text_screen.h"

#include <span>
#include <string>
#include <vector>

namespace vantrel::screen {

inline constexpr std::uint8_t kProgressFrameAttr = 0x30;
inline constexpr std::uint8_t kProgressTextAttr = 0x3F;
inline constexpr std::uint8_t kProgressEmptyAttr = 0x37;
inline constexpr std::uint8_t kProgressFilledAttr = 0x3F;
// How long the full bar stays up when the box closes.
inline constexpr std::uint32_t kProgressCloseDelayMs = 500;

// A centred box with a few lines and a bar "0% <bar> 100%" under them.
class ProgressBox {
  public:
    ProgressBox(TextScreen& screen, platform::Clock& clock) : screen_(screen), clock_(clock) {}
    // Restores the area at once (without the closing wait) if still open.
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    void open(std::span<const std::string> lines);
    // Fills the bar to `percent` (above 100 counts as 100).
    void update(int percent);
    // Waits a moment so the final state can be seen, then restores the area.
    void close();

    bool isOpen() const { return open_; }
    Rect rect() const { return box_; }
    int barWidth() const { return barWidth_; }

  private:
    void drawBar(int filled);

    TextScreen& screen_;
    platform::Clock& clock_;
    bool open_ = false;
    Rect box_;
    int barWidth_ = 0;
    int filled_ = -1;
};

} // namespace vantrel::screen
