#pragma once

#include "core/prg_error.h"
#include "fru/field_codec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// The area kinds a field list is built for.
enum class FieldListKind : std::uint8_t { Chassis, Board, Product, MultiRecord };

// One field of an area's field list: the value a FRUFIELD line gave it (a
// literal or a value source), resolved when the area is rebuilt.
struct FruField {
    static constexpr std::uint16_t kMaxFieldLength = 63;
    static constexpr std::uint16_t kMaxMultiRecordLength = 256;
    static constexpr std::size_t kMaxValueLength = 128;

    std::string name;
    std::uint16_t maxLength = kMaxFieldLength;
    std::optional<std::string> value; // none until a FRUFIELD names the field
    FieldType type = FieldType::Ascii8;
    // The value was fetched from its source once (console, file, variable):
    // later uses take the text with this type instead of fetching it again.
    bool fetched = false;
};

using FruFieldList = std::vector<FruField>;

inline constexpr std::size_t kCustomFieldNodes = 9;
inline constexpr std::string_view kUnknownFieldName = "Unknown";
inline constexpr std::string_view kChassisTypeFieldName = "Type";

// The fixed fields of the kind in area order ("Mftr FRU File ID" only in
// new-format mode), then `customFields` nodes "Additional Field 1" on.
FruFieldList BuildFieldList(FieldListKind kind, bool newFormat,
                            std::size_t customFields = kCustomFieldNodes);

// The field name a FRUFIELD code stands for (its first two characters, any
// case; AM is followed by a decimal custom-field number); "Unknown" for a
// code that names no field ("ID" outside new-format mode among them).
std::string MapFieldCode(std::string_view code, bool newFormat);

// Gives the field named by `code` the value text (at most 128 characters are
// kept). 0, or kAlreadyReported when the list has no such field (the caller
// reports kInvalidFruField).
ErrorCode SetFieldValue(FruFieldList& list, std::string_view code, std::string_view value,
                        bool newFormat);

// The node of that name (compared without regard to case), or none.
FruField* findField(FruFieldList& list, std::string_view name);

} // namespace pellam
