#pragma once

#include <string>

namespace pellam {

// printf-style formatting into a string. The program's console texts are
// given as printf formats, so they are kept in that form.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

} // namespace pellam
