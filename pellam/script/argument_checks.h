#pragma once

#include "core/prg_error.h"
#include "core/text_case.h"
#include "script/script_line.h"

namespace pellam {

// Length a handler allows for a flag or file name argument.
inline constexpr std::size_t kMaxNameArgument = 63;
// Length a handler allows for a printed text.
inline constexpr std::size_t kMaxTextArgument = 80;

// A keyword argument (COMPARE, FIRST, IFDIFFSKIP, ...): any case.
inline bool isWord(std::string_view argument, std::string_view word) {
    return equalsIgnoringCase(argument, word);
}

// The argument checks of a handler that makes its own (the command table's
// rule checks nothing for it), in this order: the first argument longer than `firstMax` is
// kArgumentTooLong; no argument is `missing` (kNoValidArgument unless a command names its own);
// more than `most` is kTooManyScriptArguments.
inline ErrorCode checkArguments(const ScriptLine& line, std::size_t firstMax, std::size_t most,
                                ErrorCode missing = ErrorCode::kNoValidArgument) {
    if (line.argument(0).size() > firstMax)
        return ErrorCode::kArgumentTooLong;
    if (line.argumentCount() == 0)
        return missing;
    if (line.argumentCount() > most)
        return ErrorCode::kTooManyScriptArguments;
    return ErrorCode::kSuccess;
}

} // namespace pellam
