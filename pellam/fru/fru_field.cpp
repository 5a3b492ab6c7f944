/*
 * Builds the field lists for the chassis, board, product and MultiRecord areas, and maps field
 * codes to the names used in those lists. Names, not positions, join the two: MapFieldCode turns a
 * code into a name, findField matches that name in a list from BuildFieldList, ignoring case, and
 * SetFieldValue stores the value there. The file ID field exists only in the new format, both in
 * the lists and in the code map.
 */
#include "fru/fru_field.h"

#include "core/text_case.h"
#include "core/text_format.h"

#include <array>
#include <charconv>

namespace pellam {
namespace {

struct FieldCode {
    std::string_view code;
    std::string_view name;
    bool newFormatOnly;
};

// Only the first two characters of a code are compared, after upper-casing.
constexpr std::array<FieldCode, 9> kFieldCodes = {{
    {"CT", "Type", false},
    {"MN", "Manufacturer Name", false},
    {"PN", "Name", false},
    {"P#", "Part Number", false},
    {"S#", "Serial Number", false},
    {"PV", "Product Version", false},
    {"AT", "Asset Tag", false},
    {"MD", "Mftr Date Time", false},
    {"ID", "Mftr FRU File ID", true},
}};

constexpr std::string_view kCustomCode = "AM";
constexpr std::string_view kFileIdName = "Mftr FRU File ID";

constexpr std::array<std::string_view, 3> kChassisFields = {"Type", "Part Number", "Serial Number"};
constexpr std::array<std::string_view, 6> kBoardFields = {
    "Mftr Date Time", "Manufacturer Name", "Name", "Serial Number", "Part Number", kFileIdName};
constexpr std::array<std::string_view, 7> kProductFields = {
    "Manufacturer Name", "Name",      "Part Number", "Product Version",
    "Serial Number",     "Asset Tag", kFileIdName};

// Every field starts with the general maximum length unless a caller gives another.
FruField named(std::string name, std::uint16_t maxLength = FruField::kMaxFieldLength) {
    FruField field;
    field.name = std::move(name);
    field.maxLength = maxLength;
    return field;
}

std::string customFieldName(unsigned number) {
    return formatText("Additional Field %u", number);
}

template <std::size_t N>
void appendFixed(FruFieldList& list, const std::array<std::string_view, N>& names, bool newFormat) {
    for (const std::string_view name : names) {
        // The file ID is left out of every fixed list in the old format.
        if (name == kFileIdName && !newFormat)
            continue;
        list.push_back(named(std::string(name)));
    }
}

} // namespace

FruFieldList BuildFieldList(FieldListKind kind, bool newFormat, std::size_t customFields) {
    FruFieldList list;
    switch (kind) {
    case FieldListKind::Chassis:
        appendFixed(list, kChassisFields, newFormat);
        // Type is always the first chassis name and is never skipped, so front() is the type
        // field.
        list.front().type = FieldType::Binary; // the chassis type byte
        break;
    case FieldListKind::Board:
        appendFixed(list, kBoardFields, newFormat);
        break;
    case FieldListKind::Product:
        appendFixed(list, kProductFields, newFormat);
        break;
    case FieldListKind::MultiRecord:
        list.push_back(named("MultiRecord Area", FruField::kMaxMultiRecordLength));
        break;
    }
    // Numbering starts at 1. E.g. customFields 2 adds Additional Field 1 and Additional Field 2.
    for (std::size_t i = 1; i <= customFields; ++i)
        list.push_back(named(customFieldName(static_cast<unsigned>(i))));
    return list;
}

std::string MapFieldCode(std::string_view code, bool newFormat) {
    // E.g. "p#x" gives "P#" and maps to Part Number; anything past two characters matters only for
    // the custom code.
    const std::string head = upperCased(code.substr(0, 2));
    for (const FieldCode& entry : kFieldCodes) {
        if (head == entry.code)
            return entry.newFormatOnly && !newFormat ? std::string(kUnknownFieldName)
                                                     : std::string(entry.name);
    }
    if (head == kCustomCode) {
        // The number is read as decimal up to its first non-digit; none is 0.
        unsigned number = 0;
        const std::string_view digits = code.substr(2);
        // E.g. "AM3x" gives 3. "AM" alone gives Additional Field 0, which BuildFieldList never
        // creates.
        std::from_chars(digits.data(), digits.data() + digits.size(), number);
        return customFieldName(number);
    }
    return std::string(kUnknownFieldName);
}

FruField* findField(FruFieldList& list, std::string_view name) {
    for (FruField& field : list) {
        if (equalsIgnoringCase(field.name, name))
            return &field;
    }
    return nullptr;
}

ErrorCode SetFieldValue(FruFieldList& list, std::string_view code, std::string_view value,
                        bool newFormat) {
    // An unknown code gives kUnknownFieldName, which matches only a field of that name; no match
    // returns kAlreadyReported, and this function prints no message.
    FruField* field = findField(list, MapFieldCode(code, newFormat));
    if (field == nullptr)
        return ErrorCode::kAlreadyReported;
    // Longer values are cut to kMaxValueLength; fetched is cleared on every set.
    field->value = std::string(value.substr(0, FruField::kMaxValueLength));
    field->fetched = false;
    return ErrorCode::kSuccess;
}

} // namespace pellam
