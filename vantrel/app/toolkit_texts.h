#pragma once

#include "resources/ui_text.h"
#include "screen/text_screen.h"

namespace vantrel {

// The toolkit's button and wait texts from the string file (72 Cancel, 73
// OK, 74 wait). Built without a screen, so a command-line run never makes
// one (on a terminal that would enter curses mode); an interactive run
// hands them to its TextScreen. A string the file lacks keeps the
// toolkit's own text.
screen::ToolkitTexts toolkitTextsFrom(const UiText& ui);

} // namespace vantrel
