#include "script/flag_set.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace pellam {
namespace {

// The character at `i`, or the terminator past the end.
char at(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

int folded(char c) {
    return std::tolower(static_cast<unsigned char>(c));
}

} // namespace

bool flagNameMatches(std::string_view pattern, std::string_view flag, bool wildcard) {
    for (std::size_t i = 0; i < FlagSet::kCompareLength; ++i) {
        const char p = at(pattern, i);
        const char f = at(flag, i);
        if (wildcard && p == '#' && f >= '0' && f <= '9')
            continue;
        if (folded(p) != folded(f))
            return false;
        if (p == '\0')
            return true;
    }
    return true;
}

bool FlagSet::add(std::string_view name) {
    if (name.empty())
        return true;
    try {
        names_.emplace_back(name);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool FlagSet::remove(std::string_view name) {
    const auto it = std::find_if(names_.begin(), names_.end(), [&](const std::string& flag) {
        return flagNameMatches(name, flag, false);
    });
    if (it == names_.end())
        return false;
    names_.erase(it);
    return true;
}

bool FlagSet::matches(std::string_view pattern) const {
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& flag) {
        return flagNameMatches(pattern, flag, true);
    });
}

} // namespace pellam
