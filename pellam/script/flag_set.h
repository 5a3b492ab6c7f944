#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// The script's named flags, in the order they were set; a name may be set
// more than once. Names are compared over at most 31 characters without
// regard to case.
class FlagSet {
  public:
    static constexpr std::size_t kCompareLength = 31;

    // Appends a name; an empty name adds nothing. False when the memory for
    // it is not there.
    [[nodiscard]] bool add(std::string_view name);
    // Removes the first flag equal to the name (no wildcard); false when none.
    bool remove(std::string_view name);
    // Whether some flag matches `pattern`, in which `#` matches one digit.
    bool matches(std::string_view pattern) const;

    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
};

// The flag comparison: case-insensitive over at most 31 characters, both
// texts ending at the same place; with `wildcard` a `#` in the pattern
// matches any one digit 0 to 9.
bool flagNameMatches(std::string_view pattern, std::string_view flag, bool wildcard);

} // namespace pellam
