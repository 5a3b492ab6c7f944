#pragma once

#include "core/prg_error.h"
#include "script/script_line.h"

#include <string>
#include <string_view>

namespace pellam {

class ScriptInterpreter;

// The name checks every work file of a script passes (FRU, SDR, TBL and PEF
// files): no blank (kInvalidScriptCommand with the line number is reported,
// the result is kTooManyScriptArguments), a dot (kNoExtension), the three
// letters after the last dot equal to `extension` in any case
// (kInvalidExtension), and the file opens for reading (`openFailed`). What
// follows those three letters is cut off; `name` receives the name to keep.
ErrorCode acceptWorkFile(ScriptInterpreter& script, const ScriptLine& line, std::string_view text,
                         std::string_view extension, ErrorCode openFailed, std::string& name);

} // namespace pellam
