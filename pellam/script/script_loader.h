#pragma once

#include "console/lib_funct.h"
#include "script/script_line.h"

#include <string_view>
#include <vector>

namespace pellam {

// Reads the script in text mode and keeps every line that holds a command:
// comments (a "//" outside double quotes) and outer white space are cut,
// empty lines skipped, and each kept line must begin with a command name.
// Returns 0; kCfgOpenFailed when the file cannot be opened (not reported); kAlreadyReported after a
// line without a command was reported as kInvalidScriptCommand with its number; or the failure
// of opening the file.
ErrorCode loadScript(LibFunct& lib, std::string_view fileName, std::vector<ScriptLine>& lines);

// The line text as the load step keeps it (empty when nothing is left).
std::string trimScriptLine(std::string_view physical);

// Finds the command word of a kept line and splits its arguments. Returns 0
// or the failure's code (kInvalidScriptString, kMissingClosingQuote, kUnmatchedQuotes,
// kParsingScriptLine, kTooManyScriptArguments, kMaxArgumentLength, kInvalidCharacter), not
// reported.
ErrorCode parseScriptLine(ScriptLine& line);

// Parses every line; a failure is reported as kInvalidScriptCommand with the line number and
// then as its own code, and gives kAlreadyReported.
ErrorCode parseScript(RunContext& run, std::vector<ScriptLine>& lines);

} // namespace pellam
