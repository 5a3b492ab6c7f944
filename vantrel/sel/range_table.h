#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vantrel {

// A key range and the UI string it names; both bounds inclusive.
struct RangeEntry {
    std::uint16_t string = 0;
    std::uint16_t low = 0;
    std::uint16_t high = 0;
};
using RangeTable = std::span<const RangeEntry>;

// The UI string of the first entry whose range holds `key`.
constexpr std::optional<std::uint16_t> rangeLookup(RangeTable table, std::uint16_t key) {
    for (const RangeEntry& entry : table)
        if (entry.low <= key && key <= entry.high)
            return entry.string;
    return std::nullopt;
}

// N keys from `firstKey` on, naming N strings from `firstString` on, one each.
template <std::size_t N>
constexpr std::array<RangeEntry, N> consecutive(std::uint16_t firstString,
                                                std::uint16_t firstKey = 0) {
    std::array<RangeEntry, N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto key = static_cast<std::uint16_t>(firstKey + i);
        table[i] = RangeEntry{static_cast<std::uint16_t>(firstString + i), key, key};
    }
    return table;
}

// One entry as a table, to join with others.
constexpr std::array<RangeEntry, 1> range(std::uint16_t string, std::uint16_t low,
                                          std::uint16_t high) {
    return {RangeEntry{string, low, high}};
}

template <std::size_t A, std::size_t B, std::size_t... Rest>
constexpr auto join(const std::array<RangeEntry, A>& a, const std::array<RangeEntry, B>& b,
                    const std::array<RangeEntry, Rest>&... rest) {
    std::array<RangeEntry, A + B> both{};
    for (std::size_t i = 0; i < A; ++i)
        both[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        both[A + i] = b[i];
    if constexpr (sizeof...(Rest) == 0)
        return both;
    else
        return join(both, rest...);
}

} // namespace vantrel
