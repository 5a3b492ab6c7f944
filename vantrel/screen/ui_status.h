#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel::screen {

// Status codes of the widget toolkit. They share the viewer's signed 32-bit
// result space, so each is the negative number whose bit pattern is the code.
enum class UiStatus : std::int32_t {
    kVideoModeUnsupported = static_cast<std::int32_t>(0xC0020002u),
    kOutOfMemory = static_cast<std::int32_t>(0xC0020003u),
    kMenuItemNotFound = static_cast<std::int32_t>(0xC0020004u),
    // The dialog was cancelled, or the current directory is unknown.
    kCancelled = static_cast<std::int32_t>(0xC0020005u),
    // A list rectangle narrower than 7 columns or lower than 3 rows.
    kListTooSmall = static_cast<std::int32_t>(0xC0020006u),
    // A file was not found, or the help file could not be read.
    kFileNotFound = static_cast<std::int32_t>(0xC0020007u),
    kDirectoryNotEntered = static_cast<std::int32_t>(0xC0020009u),
    kOk = 0,
};

constexpr std::int32_t code(UiStatus status) {
    return static_cast<std::int32_t>(status);
}

struct UiStatusEntry {
    UiStatus status;
    std::string_view meaning;
};

// Every status with what it means, in the order of the codes.
inline constexpr std::array kUiStatuses{
    UiStatusEntry{UiStatus::kVideoModeUnsupported,
                  "video mode for the requested size not supported"},
    UiStatusEntry{UiStatus::kOutOfMemory, "out of memory"},
    UiStatusEntry{UiStatus::kMenuItemNotFound, "menu item identifier not found"},
    UiStatusEntry{UiStatus::kCancelled, "dialog cancelled, or the current directory is unknown"},
    UiStatusEntry{UiStatus::kListTooSmall, "list rectangle too small"},
    UiStatusEntry{UiStatus::kFileNotFound, "file not found or help file not readable"},
    UiStatusEntry{UiStatus::kDirectoryNotEntered, "directory cannot be entered"},
    UiStatusEntry{UiStatus::kOk, "done"},
};

static_assert(std::is_sorted(kUiStatuses.begin(), kUiStatuses.end(),
                             [](const UiStatusEntry& a, const UiStatusEntry& b) {
                                 return code(a.status) < code(b.status);
                             }),
              "the status table is in the order of the codes");

// What a status means; empty for a number that is no toolkit status.
constexpr std::string_view uiStatusMeaning(std::int32_t number) {
    for (const UiStatusEntry& entry : kUiStatuses) {
        if (code(entry.status) == number) {
            return entry.meaning;
        }
    }
    return {};
}

} // namespace vantrel::screen
