#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Longest line of the settings file; a longer one is malformed.
inline constexpr std::size_t kSettingsLineMax = 255;

// What one line of the settings file is, as both the reader and the rewrite
// see it.
struct SettingsLine {
    enum class Kind {
        Comment,   // first character ";"
        Empty,     // nothing left once the comment is cut and blanks skipped
        Section,   // "[name]": name, and header = the text from "[" to "]"
        Key,       // "key = value", both trimmed
        Malformed, // section without "]" or with ";" in it, no "=", empty key, too long
    };
    Kind kind = Kind::Empty;
    std::string name;   // section name or key
    std::string value;  // key's value
    std::string header; // section header as written, "[" to "]"
};

// True when the first non-blank character is "[" (a section line starts the
// section part of the file).
bool isSectionLine(std::string_view line);

// Classifies a line that lies inside a section. Section names keep their
// leading blanks; trailing blanks, tabs, CR and LF are removed.
SettingsLine parseSettingsLine(std::string_view line);

// Classifies the first section line (found with isSectionLine).
SettingsLine parseSectionLine(std::string_view line);

// Compares without regard to ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace vantrel
