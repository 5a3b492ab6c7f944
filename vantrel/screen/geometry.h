#pragma once

#include <array>
#include <cstdint>

namespace vantrel::screen {

// A rectangle of cells, edges included (columns and rows from 0).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The eight characters of a frame, in the order of the members.
struct FrameSet {
    std::uint8_t topLeft;
    std::uint8_t topRight;
    std::uint8_t bottomLeft;
    std::uint8_t bottomRight;
    std::uint8_t horizontal;
    std::uint8_t vertical;
    std::uint8_t leftTee;
    std::uint8_t rightTee;
};

inline constexpr FrameSet kSingleFrame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4};
inline constexpr FrameSet kDoubleFrame{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xC7, 0xB6};

// Attribute of a box's shadow: black on black.
inline constexpr std::uint8_t kShadowAttr = 0x00;
inline constexpr std::uint8_t kStatusLineAttr = 0x70;
inline constexpr std::uint8_t kDefaultColour = 0x07;

} // namespace vantrel::screen
