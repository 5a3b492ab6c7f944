#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

// Name rules of the DOS layer, free of any file system access.

// ASCII case-insensitive equality, as DOS compares names.
bool sameDosName(std::string_view a, std::string_view b);

// True for the null device: "NUL" in any case, with or without an
// extension ("nul.tmp") or a trailing colon ("NUL:").
bool isNullDevice(std::string_view name);

// DOS wildcard match of a name against a pattern such as "*.SEL" or "LOG??.*".
// Name and pattern are split at their last dot into base and extension and
// the parts are matched apart: "*" matches the rest of a part, "?" one
// character or none at the end of a part. So "*.*" matches names without a
// dot, and "*" matches only names without an extension.
bool matchDosPattern(std::string_view pattern, std::string_view name);

// A DOS path taken apart: drive letter (0 when absent), whether it starts at
// the root, and its components (empty ones dropped; "." and ".." kept).
struct DosPath {
    char drive = 0;
    bool absolute = false;
    std::vector<std::string> parts;
};
DosPath splitDosPath(std::string_view path);

} // namespace common
