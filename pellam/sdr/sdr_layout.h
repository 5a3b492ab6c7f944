#pragma once

#include "sdr/sdr_file.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pellam::sdr_layout {

inline constexpr std::uint8_t kOemType = 0xC0;
// The name of bytes past the end of a name list (bytes between the named
// fields and the ID string of an over-long record).
inline constexpr std::string_view kExtraByteName = "Extra Byte";

// How one record type is laid out: where its ID string length sits, which
// byte pairs share a hex line (first byte of each pair), the line names.
struct Layout {
    std::uint8_t type;
    std::size_t idLengthOffset; // the type/length byte; the ID string follows it
    std::span<const std::size_t> pairs;
    std::span<const std::string_view> names;
};

// The layout of full sensor (01h), compact sensor (02h), device locator
// (10h) and OEM (C0h) records; none for any other type.
const Layout* layoutOf(std::uint8_t type);
// The five header bytes of a record of any other type.
const Layout& headerOnlyLayout();

// Bytes of the ID string at the end of the record. Never more than follow
// the type/length byte, so that every header byte stays a named field and
// the text always ends exactly where the record ends.
std::size_t idStringLength(const SdrRecord& record, const Layout& layout);

// One named field: a byte, or a pair of bytes sharing one save line.
struct FieldSpan {
    std::string_view name;
    std::size_t offset;
    std::size_t length;
};
// The named fields of the first `hexCount` bytes, in record order.
std::vector<FieldSpan> fieldSpans(const Layout& layout, std::size_t hexCount);

} // namespace pellam::sdr_layout
