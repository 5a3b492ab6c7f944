#pragma once

#include "platform/dos.h"

#include <string>
#include <string_view>

namespace vantrel {

// Where a language file is read from: the name as given (the current
// directory, or the path the settings name) when that file exists,
// otherwise the same name in `programDirectory` (a DOS path such as
// "C:\OPT\VANTREL", the directory of the viewer's own program) when it is
// there. Without either the name is returned as given, so the caller's
// error names the file the settings asked for.
std::string languageFilePath(platform::Dos& dos, std::string_view name,
                             std::string_view programDirectory);

} // namespace vantrel
