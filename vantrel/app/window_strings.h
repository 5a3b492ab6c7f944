/*
 * Numbers of the main window's UI strings, each one an index handed to ui() or UiText to fetch the
 * text in the loaded language. The numbers are not contiguous, and some code reads runs of
 * neighbouring numbers rather than single names. Those runs are the sort items counted up from
 * kSortFirst and the file dialog's eleven texts from kNameLabel through 70. A number inside either
 * run must not be given to another text.
 */
#pragma once

#include <cstdint>

// The UI strings of the main window: menu texts, status-line hints, box
// titles and the lines of the boxes the window's commands show.
namespace vantrel::window_text {

inline constexpr std::uint32_t kTitle = 0;
inline constexpr std::uint32_t kFileMenu = 2;
inline constexpr std::uint32_t kOpen = 3;
inline constexpr std::uint32_t kSave = 4;
inline constexpr std::uint32_t kExit = 5;
inline constexpr std::uint32_t kSelMenu = 6;
inline constexpr std::uint32_t kSelInfo = 7;
inline constexpr std::uint32_t kClear = 8;
inline constexpr std::uint32_t kReload = 9;
inline constexpr std::uint32_t kRawModeItem = 10;
inline constexpr std::uint32_t kDecodedModeItem = 11;
inline constexpr std::uint32_t kSort = 12;
// kViewMenu at 18 leaves 13 to 17 for this run, so column 2's item is string 15.
inline constexpr std::uint32_t kSortFirst = 13; // by column 0; column k is + k
inline constexpr std::uint32_t kViewMenu = 18;
inline constexpr std::uint32_t kShowInfo = 19;
inline constexpr std::uint32_t kHideInfo = 20;
inline constexpr std::uint32_t kResolution = 21;
inline constexpr std::uint32_t kLow = 22;
inline constexpr std::uint32_t kHigh = 23;
inline constexpr std::uint32_t kHelpMenu = 24;
inline constexpr std::uint32_t kHelp = 25;
inline constexpr std::uint32_t kAbout = 26;
inline constexpr std::uint32_t kOpenHint = 28;
inline constexpr std::uint32_t kSaveHint = 29;
inline constexpr std::uint32_t kExitHint = 30;
inline constexpr std::uint32_t kReloadHint = 32;
inline constexpr std::uint32_t kSelInfoHint = 33;
inline constexpr std::uint32_t kClearHint = 34;
inline constexpr std::uint32_t kSortHint = 35;
inline constexpr std::uint32_t kSortFirstHint = 36;
inline constexpr std::uint32_t kRawModeHint = 41;
inline constexpr std::uint32_t kDecodedModeHint = 42;
inline constexpr std::uint32_t kInfoHint = 43;
inline constexpr std::uint32_t kResolutionHint = 44;
inline constexpr std::uint32_t kHelpHint = 46;
inline constexpr std::uint32_t kAboutHint = 47;
inline constexpr std::uint32_t kTitleHint = 48;
inline constexpr std::uint32_t kHelpStatus = 49;
inline constexpr std::uint32_t kSelInfoTitle = 50;
// The dialog's title is one of these two, picked by the dialog mode, and the file pattern comes
// right after at 59.
inline constexpr std::uint32_t kOpenTitle = 57;
inline constexpr std::uint32_t kSaveTitle = 58;
inline constexpr std::uint32_t kPattern = 59;
// chooseFile steps through 60 to 70 one by one, so the next named text, kAboutTitle, only starts
// at 75.
inline constexpr std::uint32_t kNameLabel = 60; // the first of the file dialog's eleven texts
inline constexpr std::uint32_t kAboutTitle = 75;
inline constexpr std::uint32_t kErrorTitle = 104;
inline constexpr std::uint32_t kInformationTitle = 105;
inline constexpr std::uint32_t kClearQuestion = 139;
// The question before Esc or q leaves the main window.
inline constexpr std::uint32_t kExitQuestion = 682;
// Each of these two is the single line of the progress box shown while a file is read or written.
inline constexpr std::uint32_t kOpening = 144;
inline constexpr std::uint32_t kSaving = 145;
inline constexpr std::uint32_t kTopicListTitle = 150;
// Added to a save path that holds no '.', and to the remembered file name with it.
inline constexpr std::uint32_t kDefaultExtension = 151;
inline constexpr std::uint32_t kTableFocused = 152;
inline constexpr std::uint32_t kReading = 171;

} // namespace vantrel::window_text
