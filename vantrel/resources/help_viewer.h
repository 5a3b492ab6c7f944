#pragma once

#include "platform/dos.h"
#include "screen/keys.h"
#include "screen/text_screen.h"

#include <string_view>

namespace vantrel {

inline constexpr std::uint8_t kHelpFrameAttr = 0x30;
inline constexpr std::uint8_t kHelpTextAttr = 0x3F;
inline constexpr std::uint8_t kHelpSelectedAttr = 0x0F;

// Where the help window stands on a screen of `columns` x `rows`: 5 % of
// the columns left and right and 10 % of the rows above and below, each
// margin at least 3.
screen::Rect helpWindowRect(int columns, int rows);

// The help viewer: a framed window titled by the help file, a list of its
// topics (titled `topicListTitle`) and the selected topic's text below.
// False when the file cannot be read (the caller reports it); true when the
// viewer was closed, or not opened because a listed topic is missing.
bool showHelp(screen::TextScreen& screen, screen::KeyReader& keys, platform::Dos& dos,
              std::string_view helpFile, std::string_view topicListTitle,
              std::string_view statusText);

} // namespace vantrel
