/*
 * Splits description-file lines into classified tokens. scan moves a cursor kept in the FileRecord
 * across the current line, and needsNewLine pulls in new lines until a token starts. classifyToken
 * names each token from the keyword table, then by its shape. read and peek share a one-token
 * buffer, so a peeked or put-back token is the next one read.
 */
#include "input/token_reader.h"

#include "input/hex_parse.h"

#include <algorithm>

namespace pellam {
namespace {

// Runs at compile time: a class added to the enum without its keyword, or a keyword given twice,
// stops the build.
constexpr bool keywordsMatchEnum() {
    // Every class below 40 but the unused 24 and the text classes 29 to 31
    // has exactly one keyword.
    for (int code = 0; code < 40; ++code) {
        const bool textClass = code == 24 || (code >= 29 && code <= 31);
        int count = 0;
        for (const Keyword& keyword : kKeywords)
            count += static_cast<int>(keyword.cls) == code ? 1 : 0;
        if (count != (textClass ? 0 : 1))
            return false;
    }
    return true;
}
static_assert(keywordsMatchEnum(), "keyword table out of step with TokenClass");

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool allHex(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c); });
}

} // namespace

// The keyword table is searched first and holds the empty text, so an empty token is Empty and the
// front and back checks below always have a character. For example, "'abc'" becomes abc, a lone
// "'" becomes empty text, and "1F#" becomes 1F.
TokenClass classifyToken(std::string& text) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.text == text)
            return keyword.cls;
    }
    if (allHex(text))
        return TokenClass::HexNumber;
    if (text.size() >= 2 && text.back() == '#' &&
        allHex(std::string_view(text).substr(0, text.size() - 1))) {
        text.pop_back();
        return TokenClass::HexNumberHash;
    }
    if (text.front() == '\'' && text.back() == '\'') {
        text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
        return TokenClass::QuotedText;
    }
    return TokenClass::Other;
}

std::optional<std::string_view> keywordText(TokenClass cls) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.cls == cls)
            return keyword.text;
    }
    return std::nullopt;
}

// Moves the cursor over blanks and tabs and tells whether the rest of the
// line holds no token.
bool TokenReader::needsNewLine() {
    // No cursor means no line has been read yet, or the end of the file was reached.
    if (!record_.cursor)
        return true;
    std::size_t& at = *record_.cursor;
    const std::string& line = record_.line;
    while (at < line.size() && blank(line[at]))
        ++at;
    return at >= line.size() || line[at] == '\n' || line.compare(at, 2, "//") == 0;
}

TokenTbl TokenReader::scan() {
    TokenTbl token;
    while (needsNewLine()) {
        // At the end of the file, the empty text classifies as Empty.
        if (record_.atEnd()) {
            record_.cursor.reset();
            token.cls = classifyToken(token.text);
            return token;
        }
        record_.readLine();
        record_.cursor = 0;
    }
    const std::string& line = record_.line;
    std::size_t& at = *record_.cursor;
    const std::size_t start = at;
    // A quoted token ends after its closing apostrophe, or before a line feed or at the line's end
    // when none follows; "//" inside any token does not start a comment.
    if (line[at] == '\'') {
        const auto close = line.find_first_of("'\n", at + 1);
        at = close == std::string::npos ? line.size() : close + (line[close] == '\'' ? 1 : 0);
    } else {
        while (at < line.size() && !blank(line[at]) && line[at] != '\n')
            ++at;
    }
    token.text = line.substr(start, at - start);
    token.cls = classifyToken(token.text);
    return token;
}

TokenTbl TokenReader::read() {
    if (pending_) {
        TokenTbl token = std::move(*pending_);
        pending_.reset();
        return token;
    }
    return scan();
}

// A second peek returns the same buffered token without scanning again.
const TokenTbl& TokenReader::peek() {
    if (!pending_)
        pending_ = scan();
    return *pending_;
}

} // namespace pellam
