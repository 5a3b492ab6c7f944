/*
 * Checks a file name from a script line: no blanks, an extension that matches in any case, and a
 * file that opens for reading; the name is cut after the extension.
 */
#include "script/work_file.h"

#include "core/text_case.h"
#include "input/file_record.h"
#include "script/interpreter.h"

namespace pellam {

ErrorCode acceptWorkFile(ScriptInterpreter& script, const ScriptLine& line, std::string_view text,
                         std::string_view extension, ErrorCode openFailed, std::string& name) {
    if (text.find(' ') != std::string_view::npos) {
        script.run().report(ErrorCode::kInvalidScriptCommand, line.number);
        return ErrorCode::kTooManyScriptArguments;
    }
    const auto dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return ErrorCode::kNoExtension;
    // At most extension.size() characters are compared, so "x.sd" fails and "x.sdrx" passes as
    // "x.sdr".
    const std::string_view given = text.substr(dot + 1, extension.size());
    if (!equalsIgnoringCase(given, extension))
        return ErrorCode::kInvalidExtension;
    name = std::string(text.substr(0, dot + 1 + extension.size()));
    FileRecord file;
    // The file is opened only to prove that it exists and is readable, then closed right away.
    if (script.lib().openInput(name, file, OpenMode::Read) != ErrorCode::kSuccess)
        return openFailed;
    file.close();
    return ErrorCode::kSuccess;
}

} // namespace pellam
