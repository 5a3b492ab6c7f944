#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel {

// One value the viewer fills into a UI string: a number or a text.
using UiArg = std::variant<std::int64_t, std::u16string_view>;

// Fills the printf-style conversions of `format` with `args`, in order. The
// string file is the user's choice, so the conversions are checked before
// anything is filled: flags "-+ #0", a width and a precision of at most three
// digits, the length modifiers h, hh, l, ll, and the conversions d i u x X o
// (a number) and s (a text); "%%" is a percent sign. False when the format
// asks for anything else, for another kind of value than the one given, or
// for more or fewer values than given; `out` then holds the fallback text
// (uiFallbackText).
bool formatUiChecked(std::u16string_view format, std::span<const UiArg> args, std::u16string& out);

// formatUiChecked, keeping the fallback text on a mismatch.
std::u16string formatUi(std::u16string_view format, std::initializer_list<UiArg> args);

// What a format that does not fit its values shows instead: the values
// joined by blanks, texts as they are and numbers in hexadecimal with an "h".
std::u16string uiFallbackText(std::span<const UiArg> args);

// The kinds of values a format takes, one letter per conversion: 'd' a
// number, 's' a text; '?' where the conversion is not accepted.
std::string uiConversions(std::u16string_view format);

// One value read by scanUi: a number or a word.
using UiScanned = std::variant<std::int64_t, std::string>;

// Reads `input` against a UI string used as a scan pattern (8-bit text of a
// saved file). The pattern must take exactly the kinds in `expected` ("d" one
// number, "s" one word): otherwise -1 and nothing is read. A blank in the
// pattern matches any run of blanks (also none); other characters match
// themselves; %d (and the other integer conversions, read as decimal; %x and
// %X as hexadecimal) and %s skip leading blanks first. Returns how many values
// were read before the input stopped matching, as sscanf does.
int scanUi(std::string_view pattern, std::string_view input, std::string_view expected,
           std::vector<UiScanned>& values);

} // namespace vantrel
