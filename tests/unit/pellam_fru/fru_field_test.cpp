/*
 * Checks the field list layer: BuildFieldList's fixed names per area kind and format, followed by
 * nine custom nodes. It also checks MapFieldCode's translation of two-letter codes into field
 * names, and SetFieldValue, which stores a value in the node its code maps to and refuses codes
 * the list lacks.
 */
#include "fru/fru_field.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

std::vector<std::string> namesOf(const FruFieldList& list) {
    std::vector<std::string> names;
    for (const FruField& field : list)
        names.push_back(field.name);
    return names;
}

// Appends the nine names 'Additional Field 1' to 'Additional Field 9' that each listed case
// expects at the end of its list.
std::vector<std::string> withCustom(std::vector<std::string> names) {
    for (int i = 1; i <= 9; ++i)
        names.push_back("Additional Field " + std::to_string(i));
    return names;
}

TEST(BuildFieldList, FixedFieldsByKindThenNineCustomNodes) {
    struct Case {
        FieldListKind kind;
        bool newFormat;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {FieldListKind::Chassis, true, withCustom({"Type", "Part Number", "Serial Number"})},
        {FieldListKind::Board, false,
         withCustom(
             {"Mftr Date Time", "Manufacturer Name", "Name", "Serial Number", "Part Number"})},
        {FieldListKind::Board, true,
         withCustom({"Mftr Date Time", "Manufacturer Name", "Name", "Serial Number", "Part Number",
                     "Mftr FRU File ID"})},
        {FieldListKind::Product, false,
         withCustom({"Manufacturer Name", "Name", "Part Number", "Product Version", "Serial Number",
                     "Asset Tag"})},
        {FieldListKind::Product, true,
         withCustom({"Manufacturer Name", "Name", "Part Number", "Product Version", "Serial Number",
                     "Asset Tag", "Mftr FRU File ID"})},
        {FieldListKind::MultiRecord, false, withCustom({"MultiRecord Area"})},
    };
    for (const Case& c : cases) {
        // Kind times ten plus the format flag gives each case a distinct trace label; for example,
        // Board in the new format adds 1 to Board's multiple of ten.
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.newFormat);
        const FruFieldList list = BuildFieldList(c.kind, c.newFormat);
        EXPECT_EQ(namesOf(list), c.names);
        for (const FruField& field : list) {
            EXPECT_FALSE(field.value);
            // Built nodes carry no value yet. The MultiRecord node allows 256 characters and every
            // other node 63.
            EXPECT_EQ(field.maxLength, field.name == "MultiRecord Area" ? 256 : 63);
        }
    }
    // The first node's type follows the kind: the chassis Type node is binary, the board date/time
    // node ASCII8.
    EXPECT_EQ(BuildFieldList(FieldListKind::Chassis, false).front().type, FieldType::Binary);
    EXPECT_EQ(BuildFieldList(FieldListKind::Board, false).front().type, FieldType::Ascii8);
}

TEST(MapFieldCode, TwoLettersAnyCase) {
    struct Case {
        std::string code;
        bool newFormat;
        std::string name;
    };
    // Only the first two letters pick a field, in any case, so 'S#X' still means Serial Number.
    // 'AM' takes a decimal suffix as the custom number, giving 0 when absent. 'ID' maps only in
    // the new format, and unknown or empty codes give 'Unknown'.
    const std::vector<Case> cases = {
        {"CT", false, "Type"},
        {"mn", false, "Manufacturer Name"},
        {"Pn", false, "Name"},
        {"P#", false, "Part Number"},
        {"s#", false, "Serial Number"},
        {"PV", false, "Product Version"},
        {"at", false, "Asset Tag"},
        {"MD", false, "Mftr Date Time"},
        {"ID", true, "Mftr FRU File ID"},
        {"ID", false, "Unknown"},
        {"AM3", false, "Additional Field 3"},
        {"am12", false, "Additional Field 12"},
        {"AM", false, "Additional Field 0"},
        {"S#X", false, "Serial Number"},
        {"XX", false, "Unknown"},
        {"", false, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MapFieldCode(c.code, c.newFormat), c.name);
    }
}

TEST(SetFieldValue, SetsTheNamedNodeOnly) {
    FruFieldList list = BuildFieldList(FieldListKind::Product, false);
    EXPECT_EQ(SetFieldValue(list, "AM3", "third", false), ErrorCode::kSuccess);
    EXPECT_EQ(findField(list, "Additional Field 3")->value, "third");
    EXPECT_FALSE(findField(list, "Additional Field 2")->value);
    EXPECT_EQ(SetFieldValue(list, "at", std::string(200, 'x'), false), ErrorCode::kSuccess);
    // A 200-character value is stored cut to kMaxValueLength.
    EXPECT_EQ(findField(list, "Asset Tag")->value->size(), FruField::kMaxValueLength);
    // Not in this list, or not in this format.
    EXPECT_EQ(SetFieldValue(list, "CT", "17", false), ErrorCode::kAlreadyReported);
    EXPECT_EQ(SetFieldValue(list, "ID", "x1", false), ErrorCode::kAlreadyReported);
    // AM10 names Additional Field 10, beyond the nine custom nodes the list holds.
    EXPECT_EQ(SetFieldValue(list, "AM10", "x1", false), ErrorCode::kAlreadyReported);
    FruFieldList newList = BuildFieldList(FieldListKind::Product, true);
    // The same 'ID' code succeeds once both the list and the call use the new format.
    EXPECT_EQ(SetFieldValue(newList, "ID", "F1", true), ErrorCode::kSuccess);
}

} // namespace
} // namespace pellam
