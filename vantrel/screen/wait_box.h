#pragma once

#include "screen/text_screen.h"

namespace vantrel::screen {

inline constexpr std::uint8_t kWaitFrameAttr = 0x3F;
inline constexpr std::uint8_t kWaitTextAttr = 0x30;

// The "please wait" box shown over slow work; removing it (or destroying
// it) restores the area under it.
class WaitBox {
  public:
    explicit WaitBox(TextScreen& screen) : screen_(screen) {}
    ~WaitBox() { remove(); }
    WaitBox(const WaitBox&) = delete;
    WaitBox& operator=(const WaitBox&) = delete;

    void show();
    void remove();
    bool shown() const { return shown_; }
    // The box (shadow not included) for the current wait text.
    Rect rect() const;

  private:
    TextScreen& screen_;
    bool shown_ = false;
    // Where the box was drawn, so a later change of the text cannot move it.
    Rect drawn_;
};

} // namespace vantrel::screen
