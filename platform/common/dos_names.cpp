/*
 * Works purely on strings, with no file system access: case-insensitive name equality, the null
 * device test, wildcard matching and splitting a path into drive, root flag and parts. Wildcards
 * are matched per part, after name and pattern are each cut at their last dot.
 */
#include "common/dos_names.h"

#include <cctype>

namespace common {
namespace {

char upper(char ch) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

struct NameParts {
    std::string_view base;
    std::string_view ext;
};

// "A.B.C" gives base "A.B" and extension "C"; a name without a dot gives an empty extension, which
// only an empty or all-wildcard pattern extension matches.
NameParts splitAtLastDot(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// One part of a name against one part of a pattern.
bool matchPart(std::string_view pattern, std::string_view name) {
    if (pattern.empty())
        return name.empty();
    char p = pattern.front();
    if (p == '*')
        return true;  // the rest of the part, whatever follows the star
    if (name.empty()) // "?" may match nothing, but only at the end of a part
        return pattern.find_first_not_of("?*") == std::string_view::npos;
    if (p != '?' && upper(p) != upper(name.front()))
        return false;
    // Recurses one character at a time, so the depth grows with the length of the part.
    return matchPart(pattern.substr(1), name.substr(1));
}

} // namespace

// Sizes that differ settle the answer before any character is compared.
bool sameDosName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

bool isNullDevice(std::string_view name) {
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    // The colon goes first, then everything from the first dot: "nul.tmp" and "NUL:" both compare
    // "nul"/"NUL" against "NUL".
    return sameDosName(name.substr(0, name.find('.')), "NUL");
}

bool matchDosPattern(std::string_view pattern, std::string_view name) {
    NameParts p = splitAtLastDot(pattern);
    NameParts n = splitAtLastDot(name);
    return matchPart(p.base, n.base) && matchPart(p.ext, n.ext);
}

DosPath splitDosPath(std::string_view path) {
    DosPath out;
    // A drive is taken only from a letter followed by a colon: "c:\x" gives drive 'C' and leaves
    // "\x", from which absolute is read.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        out.drive = upper(path[0]);
        path.remove_prefix(2);
    }
    out.absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
    std::string part;
    for (char ch : path) {
        if (ch == '\\' || ch == '/') {
            // Repeated separators, as in "a\\b", add no empty part.
            if (!part.empty())
                out.parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(ch);
        }
    }
    if (!part.empty())
        out.parts.push_back(std::move(part));
    return out;
}

} // namespace common
