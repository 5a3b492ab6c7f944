#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pellam {

// The script's named flags, in the order they were set; a name may be set
// more than once. Names are compared over at most 31 characters without
// regard to case. Lookups go through hashed keys, so a script with many
// flags and many IFSET lines does not slow down with each flag it sets.
class FlagSet {
  public:
    static constexpr std::size_t kCompareLength = 31;

    // One flag as the set holds it; its address stays put while it is set.
    struct Flag {
        std::string name;
        std::uint64_t order = 0; // when it was set: the earliest equal one is cleared first
    };
    // Told of each flag created (true) and released (false), with the
    // record's size and address: the allocation trace.
    using Observer = std::function<void(bool created, std::size_t bytes, const void* address)>;

    FlagSet() = default;
    ~FlagSet();
    FlagSet(const FlagSet&) = delete;
    FlagSet& operator=(const FlagSet&) = delete;

    void observe(Observer observer) { observer_ = std::move(observer); }

    // Appends a name; an empty name adds nothing. False when the memory for
    // it is not there.
    [[nodiscard]] bool add(std::string_view name);
    // Removes the first flag equal to the name (no wildcard); false when none.
    bool remove(std::string_view name);
    // Whether some flag matches `pattern`, in which `#` matches one digit.
    bool matches(std::string_view pattern) const;

    std::vector<std::string> names() const;

  private:
    using Position = std::list<Flag>::iterator;
    using Index = std::unordered_multimap<std::string, Position>;

    std::list<Flag> flags_;
    Index exact_;  // by the case-folded name
    Index masked_; // the same with every digit as '#'
    std::uint64_t next_ = 0;
    Observer observer_;
};

// The flag comparison: case-insensitive over at most 31 characters, both
// texts ending at the same place; with `wildcard` a `#` in the pattern
// matches any one digit 0 to 9.
bool flagNameMatches(std::string_view pattern, std::string_view flag, bool wildcard);

} // namespace pellam
