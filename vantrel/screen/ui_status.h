#pragma once

#include <cstdint>

namespace vantrel::screen {

// Status codes of the widget toolkit. They share the viewer's signed 32-bit
// result space, so each is the negative number whose bit pattern is the code.
inline constexpr std::int32_t kStatusOk = 0;
inline constexpr std::int32_t kStatusVideoModeUnsupported = static_cast<std::int32_t>(0xC0020002u);
inline constexpr std::int32_t kStatusOutOfMemory = static_cast<std::int32_t>(0xC0020003u);
inline constexpr std::int32_t kStatusMenuItemNotFound = static_cast<std::int32_t>(0xC0020004u);
// The dialog was cancelled, or the current directory is unknown.
inline constexpr std::int32_t kStatusCancelled = static_cast<std::int32_t>(0xC0020005u);
// A list rectangle narrower than 7 columns or lower than 3 rows.
inline constexpr std::int32_t kStatusListTooSmall = static_cast<std::int32_t>(0xC0020006u);
// A file was not found, or the help file could not be read.
inline constexpr std::int32_t kStatusFileNotFound = static_cast<std::int32_t>(0xC0020007u);
inline constexpr std::int32_t kStatusDirectoryNotEntered = static_cast<std::int32_t>(0xC0020009u);

} // namespace vantrel::screen
