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

// The DOS path of a host directory (such as the one holding the viewer's
// program): the first drive whose host directory contains it, with the rest
// of the path in backslashes ("/opt/vantrel" is "C:\opt\vantrel" when C: is
// "/"). Empty when no drive reaches it.
std::string dosDirectoryOf(platform::Dos& dos, std::string_view hostDirectory);

} // namespace vantrel
