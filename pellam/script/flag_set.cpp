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

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The compared part of a name, case-folded: two names are equal exactly when
// their keys are.
std::string exactKey(std::string_view name) {
    std::string key(name.substr(0, FlagSet::kCompareLength));
    for (char& c : key)
        c = static_cast<char>(folded(c));
    return key;
}

// The key with every digit as '#': a pattern and every flag it matches have
// the same masked key (a '#' of the pattern stands where the flag has a
// digit or a '#'), so the masked key narrows a wildcard lookup to the flags
// worth comparing.
std::string maskedKey(std::string_view name) {
    std::string key = exactKey(name);
    std::replace_if(key.begin(), key.end(), isDigit, '#');
    return key;
}

void eraseFrom(std::unordered_multimap<std::string, std::list<FlagSet::Flag>::iterator>& index,
               const std::string& key, std::list<FlagSet::Flag>::iterator position) {
    const auto [first, last] = index.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second == position) {
            index.erase(it);
            return;
        }
    }
}

} // namespace

bool flagNameMatches(std::string_view pattern, std::string_view flag, bool wildcard) {
    for (std::size_t i = 0; i < FlagSet::kCompareLength; ++i) {
        const char p = at(pattern, i);
        const char f = at(flag, i);
        if (wildcard && p == '#' && isDigit(f))
            continue;
        if (folded(p) != folded(f))
            return false;
        if (p == '\0')
            return true;
    }
    return true;
}

FlagSet::~FlagSet() {
    if (observer_)
        for (const Flag& flag : flags_)
            observer_(false, sizeof flag, &flag);
}

bool FlagSet::add(std::string_view name) {
    if (name.empty())
        return true;
    try {
        flags_.push_back(Flag{std::string(name), next_++});
        const Position position = std::prev(flags_.end());
        try {
            exact_.emplace(exactKey(name), position);
            masked_.emplace(maskedKey(name), position);
        } catch (const std::bad_alloc&) {
            eraseFrom(exact_, exactKey(name), position);
            flags_.pop_back();
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (observer_)
        observer_(true, sizeof(Flag), &flags_.back());
    return true;
}

bool FlagSet::remove(std::string_view name) {
    const std::string key = exactKey(name);
    const auto [first, last] = exact_.equal_range(key);
    if (first == last)
        return false;
    const auto earliest = std::min_element(first, last, [](const auto& a, const auto& b) {
        return a.second->order < b.second->order;
    });
    const Position position = earliest->second;
    exact_.erase(earliest);
    eraseFrom(masked_, maskedKey(position->name), position);
    if (observer_)
        observer_(false, sizeof(Flag), &*position);
    flags_.erase(position);
    return true;
}

bool FlagSet::matches(std::string_view pattern) const {
    const std::string_view compared = pattern.substr(0, kCompareLength);
    if (compared.find('#') == std::string_view::npos)
        return exact_.count(exactKey(pattern)) != 0;
    const auto [first, last] = masked_.equal_range(maskedKey(pattern));
    return std::any_of(first, last, [&](const auto& entry) {
        return flagNameMatches(pattern, entry.second->name, true);
    });
}

std::vector<std::string> FlagSet::names() const {
    std::vector<std::string> names;
    names.reserve(flags_.size());
    for (const Flag& flag : flags_)
        names.push_back(flag.name);
    return names;
}

} // namespace pellam
