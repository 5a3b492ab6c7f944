#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace pellam {

// Options, script commands and NVS type names are matched without regard to
// case (ASCII only, as on DOS).
inline char upperAscii(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperAscii(x) == upperAscii(y);
           });
}

inline std::string upperCased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upperAscii);
    return out;
}

} // namespace pellam
