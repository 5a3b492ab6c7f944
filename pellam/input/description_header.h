#pragma once

#include "core/prg_error.h"
#include "input/token_reader.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

// The storage header that opens the body of an SDR, TBL or PEF description
// file: where the records go and through which device. Addresses and lengths
// are kept most significant byte first, as written in the file.
struct RepositoryHeader {
    std::array<std::uint8_t, 2> startAddress{};
    std::array<std::uint8_t, 2> dataLength{};
    std::string nvsType;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;

    std::uint16_t start() const {
        return static_cast<std::uint16_t>(startAddress[0] << 8 | startAddress[1]);
    }
    std::uint16_t length() const {
        return static_cast<std::uint16_t>(dataLength[0] << 8 | dataLength[1]);
    }
};

// The header fields a file kind carries.
enum class HeaderFields : std::uint8_t {
    Full,          // _START_ADDR _DATA_LEN _NVS_TYPE _DEV_BUS _DEV_ADDRESS (SDR, TBL)
    LengthAndType, // _DATA_LEN _NVS_TYPE (PEF)
};

// Reads the header fields in their fixed order; `nvsType` is the one
// _NVS_TYPE text accepted (without regard to case). Returns 0 or the code of
// the first fault, not reported.
ErrorCode readRepositoryHeader(TokenReader& tokens, HeaderFields fields, std::string_view nvsType,
                               RepositoryHeader& header);

// True for the token classes that carry hexadecimal data ("12" and "12#").
inline bool isHexToken(TokenClass cls) {
    return cls == TokenClass::HexNumber || cls == TokenClass::HexNumberHash;
}

// Whether a record tag selects a record for one of the names a script gave:
// up to 32 characters compared without regard to case, where a '#' in the tag
// stands for any digit in the name; both must end together.
bool tagMatchesName(std::string_view tag, std::string_view name);

// The selection rule of tagged records: a record without tags is always
// taken; a tagged one when one of its tags matches one of the names.
bool recordSelected(std::span<const std::string> tags, std::span<const std::string> names);

} // namespace pellam
