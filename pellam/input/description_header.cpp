/*
 * Reads the storage header of a description file from a token stream, and matches record tags
 * against selection names. readRepositoryHeader walks a fixed table of tag/value rows. For each
 * row it reads a tag token, then a value token, which storeValue converts into the
 * RepositoryHeader according to the row's kind. The shorter header kind uses only the DataLen and
 * NvsType rows of the same table. tagMatchesName and recordSelected work apart from header
 * reading: a record's tags are checked against the names, character by character.
 */
#include "input/description_header.h"

#include "core/text_case.h"
#include "input/hex_parse.h"

#include <algorithm>
#include <cctype>

namespace pellam {
namespace {

enum class ValueKind : std::uint8_t { Word, Byte, NvsText };

struct HeaderField {
    TokenClass tag;
    ValueKind kind;
    ErrorCode missing; // the tag is not where it belongs
    // Returned when the tag is present but the token after it is not a usable value.
    ErrorCode badValue;
};

// The table order is the order the tokens must appear in the file. readRepositoryHeader's
// subspan(1, 2) relies on DataLen and NvsType being rows 1 and 2.
constexpr std::array<HeaderField, 5> kFullHeader = {{
    {TokenClass::StartAddr, ValueKind::Word, ErrorCode::kSelStartAddrFirst,
     ErrorCode::kHexAfterStartAddr},
    {TokenClass::DataLen, ValueKind::Word, ErrorCode::kDataLenAfterStartAddr,
     ErrorCode::kHexAfterDataLen},
    {TokenClass::NvsType, ValueKind::NvsText, ErrorCode::kNvsTypeAfterDataLen,
     ErrorCode::kUnsupportedNvsType},
    {TokenClass::DevBus, ValueKind::Byte, ErrorCode::kDevBusAfterNvsType,
     ErrorCode::kHexAfterDevBus},
    {TokenClass::DevAddress, ValueKind::Byte, ErrorCode::kDevAddressAfterDevBus,
     ErrorCode::kHexAfterDevAddress},
}};

bool storeValue(const HeaderField& field, const TokenTbl& token, std::string_view nvsType,
                RepositoryHeader& header) {
    switch (field.kind) {
    case ValueKind::Word: {
        // A word value fills two bytes right-aligned through hexBytes, so "5" gives 00h 05h.
        auto& target = field.tag == TokenClass::StartAddr ? header.startAddress : header.dataLength;
        return isHexToken(token.cls) && hexBytes(token.text, target) == ErrorCode::kSuccess;
    }
    case ValueKind::Byte: {
        // A one-byte span limits hexBytes to at most two digits.
        std::array<std::uint8_t, 1> value{};
        if (!isHexToken(token.cls) || hexBytes(token.text, value) != ErrorCode::kSuccess)
            return false;
        (field.tag == TokenClass::DevBus ? header.bus : header.address) = value[0];
        return true;
    }
    case ValueKind::NvsText:
        // The text is stored even when it is then rejected.
        header.nvsType = token.text;
        return token.cls == TokenClass::QuotedText && equalsIgnoringCase(token.text, nvsType);
    }
    return false;
}

} // namespace

ErrorCode readRepositoryHeader(TokenReader& tokens, HeaderFields fields, std::string_view nvsType,
                               RepositoryHeader& header) {
    std::span<const HeaderField> order(kFullHeader);
    if (fields == HeaderFields::LengthAndType)
        order = order.subspan(1, 2);
    for (const HeaderField& field : order) {
        // Each row uses two tokens. On a failure, reading stops with the tokens already taken
        // consumed.
        if (tokens.read().cls != field.tag)
            return field.missing;
        if (!storeValue(field, tokens.read(), nvsType, header))
            return field.badValue;
    }
    return ErrorCode::kSuccess;
}

bool tagMatchesName(std::string_view tag, std::string_view name) {
    constexpr std::size_t kCompared = 32;
    // Both are cut to 32 characters before their lengths are compared. Two names that agree in
    // their first 32 characters therefore match even when they differ after that.
    tag = tag.substr(0, std::min(tag.size(), kCompared));
    name = name.substr(0, std::min(name.size(), kCompared));
    if (tag.size() != name.size())
        return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const unsigned char t = static_cast<unsigned char>(tag[i]);
        const unsigned char n = static_cast<unsigned char>(name[i]);
        // A '#' in the tag matches a digit only; every other character is compared after toupper.
        if (t == '#' ? !std::isdigit(n) : std::toupper(t) != std::toupper(n))
            return false;
    }
    return true;
}

bool recordSelected(std::span<const std::string> tags, std::span<const std::string> names) {
    // A record with no tags is selected even when no names were given.
    if (tags.empty())
        return true;
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return tagMatchesName(tag, name); });
    });
}

} // namespace pellam
