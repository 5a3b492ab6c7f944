/*
 * Reads a script file into kept command lines, then parses each kept line into a command word and
 * its arguments. loadScript opens the file through LibFunct, passes every piece it reads through
 * trimScriptLine, skips lines left empty and checks that each kept line begins with a known
 * command before storing its text and line number. parseScript must run afterwards: for each
 * stored line, parseScriptLine looks up the exact command word, copies its limits into the line,
 * and splitArguments cuts the rest into quoted or plain arguments.
 */
#include "script/script_loader.h"

#include "script/command_table.h"

namespace pellam {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool endsList(char c) {
    return c == '\r' || c == '\n';
}

// Script texts are plain printable ASCII.
bool printable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

// Where the first "//" outside a double-quoted part begins, or npos.
std::size_t commentStart(std::string_view text) {
    // Each quote flips the state, so in `"a//b" // x` only the second "//" counts; an unmatched
    // quote leaves the rest quoted, and no comment is found after it.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && text.compare(i, 2, "//") == 0)
            return i;
    }
    return std::string_view::npos;
}

// One argument after an opening quote; `pos` ends after the closing quote.
ErrorCode quotedArgument(std::string_view rest, std::size_t& pos, std::size_t maxLength,
                         std::string& arg) {
    // `pos` already points past the opening quote, so reaching the end here means nothing follows
    // that quote.
    if (pos >= rest.size())
        return ErrorCode::kUnmatchedQuotes; // the quote is the last character
    for (;;) {
        if (pos >= rest.size())
            return ErrorCode::kMissingClosingQuote;
        const char c = rest[pos++];
        if (c == '"')
            return ErrorCode::kSuccess;
        if (!printable(c))
            return ErrorCode::kInvalidCharacter;
        arg += c;
        // Checked after appending, so exactly maxLength characters pass; with maxLength 3, "abcd"
        // fails on the d.
        if (arg.size() > maxLength)
            return ErrorCode::kMaxArgumentLength;
    }
}

// One argument up to the next blank, tab or the end of the line.
ErrorCode plainArgument(std::string_view rest, std::size_t& pos, std::size_t maxLength,
                        std::string& arg) {
    for (; pos < rest.size() && !isBlank(rest[pos]) && !endsList(rest[pos]); ++pos) {
        const char c = rest[pos];
        // A quote inside an unquoted argument, as in ab"c, is a parse error rather than the start
        // of a new argument.
        if (c == '"')
            return ErrorCode::kParsingScriptLine;
        if (!printable(c))
            return ErrorCode::kInvalidCharacter;
        arg += c;
        if (arg.size() > maxLength)
            return ErrorCode::kMaxArgumentLength;
    }
    return ErrorCode::kSuccess;
}

// Splits the text after the command word. Text after a closing quote starts
// the next argument even without a blank between them.
ErrorCode splitArguments(std::string_view rest, std::size_t maxLength,
                         std::vector<std::string>& arguments) {
    std::size_t pos = 0;
    for (;;) {
        while (pos < rest.size() && isBlank(rest[pos]))
            ++pos;
        if (pos >= rest.size() || endsList(rest[pos]))
            return ErrorCode::kSuccess;
        // Checked before each new argument starts, so the first argument past kMaxArguments fails;
        // a maxLength of 0 rejects any argument at all.
        if (maxLength == 0 || arguments.size() == ScriptLine::kMaxArguments)
            return ErrorCode::kTooManyScriptArguments;
        std::string arg;
        const bool quoted = rest[pos] == '"';
        if (quoted)
            ++pos;
        const ErrorCode result = quoted ? quotedArgument(rest, pos, maxLength, arg)
                                        : plainArgument(rest, pos, maxLength, arg);
        if (result != ErrorCode::kSuccess)
            return result;
        arguments.push_back(std::move(arg));
    }
}

} // namespace

std::string trimScriptLine(std::string_view physical) {
    std::string_view text = physical;
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    // If commentStart returns npos, substr keeps the whole text.
    text = text.substr(0, commentStart(text));
    // Line ends are stripped only at the back; at the front only blanks and tabs are removed.
    while (!text.empty() && (isBlank(text.back()) || endsList(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

ErrorCode loadScript(LibFunct& lib, std::string_view fileName, std::vector<ScriptLine>& lines) {
    FileRecord record;
    const ErrorCode opened = lib.openInput(fileName, record, OpenMode::Read);
    if (opened == ErrorCode::kInputOpenFailed)
        return ErrorCode::kCfgOpenFailed;
    if (opened != ErrorCode::kSuccess)
        return opened;
    // Lines come in pieces of at most 255 characters; each piece counts.
    while (record.readLine()) {
        std::string kept = trimScriptLine(record.line);
        if (kept.empty())
            continue;
        // Only the start of the line is matched here; the exact command word is looked up later in
        // parseScriptLine.
        if (commandByPrefix(kept) == nullptr) {
            record.close();
            // lineCount counts pieces, so a long line shifts the numbers reported for later lines.
            lib.run().report(ErrorCode::kInvalidScriptCommand, record.lineCount);
            return ErrorCode::kAlreadyReported;
        }
        ScriptLine line;
        line.text = std::move(kept);
        line.number = record.lineCount;
        lines.push_back(std::move(line));
    }
    record.close();
    return ErrorCode::kSuccess;
}

ErrorCode parseScriptLine(ScriptLine& line) {
    const std::string_view text = line.text;
    std::size_t end = 0;
    // The command word ends at the first blank, tab or line end.
    while (end < text.size() && !isBlank(text[end]) && !endsList(text[end]))
        ++end;
    const CommandEntry* entry = commandByWord(text.substr(0, end));
    if (entry == nullptr)
        return ErrorCode::kInvalidScriptString;
    line.code = entry->code;
    line.maxArguments = entry->maxArguments;
    line.maxLength = entry->maxLength;
    line.word = std::string(text.substr(0, end));
    line.arguments.clear();
    // The rest is passed starting at the blank after the word, which splitArguments skips.
    const ErrorCode split = splitArguments(text.substr(end), entry->maxLength, line.arguments);
    if (split != ErrorCode::kSuccess)
        return split;
    // splitArguments only enforces the global kMaxArguments cap, so the command's own limit is
    // checked here.
    if (line.argumentCount() > entry->maxArguments)
        return ErrorCode::kTooManyScriptArguments;
    return ErrorCode::kSuccess;
}

ErrorCode parseScript(RunContext& run, std::vector<ScriptLine>& lines) {
    for (ScriptLine& line : lines) {
        const ErrorCode result = parseScriptLine(line);
        if (result != ErrorCode::kSuccess) {
            // Two reports are made: first the line number, then the specific failure.
            run.report(ErrorCode::kInvalidScriptCommand, line.number);
            run.report(result);
            return ErrorCode::kAlreadyReported;
        }
    }
    return ErrorCode::kSuccess;
}

} // namespace pellam
