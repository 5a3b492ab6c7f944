#pragma once

#include "core/prg_error.h"
#include "fru/field_codec.h"
#include "fru/multi_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pellam {

// The common header at offset 0 of a FRU storage image; area offsets are in
// 8-byte units, 0 for an absent area.
namespace fru_header {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kVersion = 0;
inline constexpr std::size_t kInternalUse = 1;
inline constexpr std::size_t kChassis = 2;
inline constexpr std::size_t kBoard = 3;
inline constexpr std::size_t kProduct = 4;
inline constexpr std::size_t kMultiRecord = 5;
inline constexpr std::size_t kChecksum = 7;
} // namespace fru_header

inline constexpr std::size_t kAreaUnit = 8;

// The three information areas, built alike: format version, length in 8-byte
// units, their leading bytes, fields, C1h, 00h padding, checksum.
enum class InfoAreaKind : std::uint8_t { Chassis, Board, Product };

// Where each kind's fields start: chassis after its type byte, board after
// its language code and three date bytes, product after its language code.
constexpr std::size_t firstFieldPosition(InfoAreaKind kind) {
    return kind == InfoAreaKind::Board ? 6 : 3;
}
// Fixed fields of each kind, counting the FRU File ID that only new-format
// areas carry (always the last fixed field).
constexpr std::size_t fixedFieldCount(InfoAreaKind kind) {
    switch (kind) {
    case InfoAreaKind::Chassis:
        return 2; // part number, serial number
    case InfoAreaKind::Board:
        return 5; // manufacturer, name, serial number, part number, FRU File ID
    default:
        return 7; // manufacturer, name, part/model, version, serial, asset tag, FRU File ID
    }
}
constexpr std::size_t usedFixedFields(InfoAreaKind kind, bool newFormat) {
    return kind == InfoAreaKind::Chassis || newFormat ? fixedFieldCount(kind)
                                                      : fixedFieldCount(kind) - 1;
}

// One extracted field: its type/length byte and its data.
struct FieldSlot {
    std::uint8_t typeLength = 0;
    std::vector<std::uint8_t> data;

    bool isEnd() const { return typeLength == kEndOfFields; }
    static FieldSlot end() { return {kEndOfFields, {}}; }
};

// An information area: its raw bytes and the fields taken out of them.
struct InfoArea {
    static constexpr std::size_t kRawSize = 256;
    static constexpr std::size_t kMaxCustomFields = 9;

    explicit InfoArea(InfoAreaKind kind) : kind(kind), fixed(fixedFieldCount(kind)) {
        custom.fill(FieldSlot::end());
    }

    // The fields in area order: the fixed ones in use, then the custom ones.
    std::vector<FieldSlot*> slots(bool newFormat);
    std::vector<const FieldSlot*> slots(bool newFormat) const;

    InfoAreaKind kind;
    std::array<std::uint8_t, kRawSize> raw{};
    std::vector<FieldSlot> fixed;
    std::array<FieldSlot, kMaxCustomFields> custom;
    std::uint8_t checksum = 0;
    // Why the area as read from a device could not be taken (its length byte,
    // padding or checksum); such an area is kept blank.
    ErrorCode readFault = ErrorCode::kSuccess;
};

// One picture of a FRU storage image: of the device as read, or of the
// description file as loaded. Lengths are in bytes, 0 for an absent area.
struct FruImage {
    static constexpr std::size_t kInternalUseSize = 2048;

    std::uint16_t totalLength = 0;
    std::uint8_t headerLength = 0;
    std::uint16_t internalUseLength = 0;
    std::uint16_t chassisLength = 0;
    std::uint16_t boardLength = 0;
    std::uint16_t productLength = 0;
    std::uint16_t multiRecordLength = 0;
    std::array<std::uint8_t, fru_header::kSize> header{};
    std::array<std::uint8_t, kInternalUseSize> internalUse{};
    InfoArea chassis{InfoAreaKind::Chassis};
    InfoArea board{InfoAreaKind::Board};
    InfoArea product{InfoAreaKind::Product};
    CMultiRecordAreaList multiRecords;

    InfoArea& area(InfoAreaKind kind);
    const InfoArea& area(InfoAreaKind kind) const;
    // The first information area, in chassis, board, product order, that was
    // read damaged; kSuccess when none was.
    ErrorCode firstAreaFault() const;
    std::uint16_t& areaLength(InfoAreaKind kind);
    std::uint16_t areaLength(InfoAreaKind kind) const {
        return const_cast<FruImage*>(this)->areaLength(kind);
    }
};

// A common header is valid when its eight bytes sum to 0 and are not all 0.
bool validCommonHeader(std::span<const std::uint8_t, fru_header::kSize> header);

// Takes one field at `cursor` of `bytes` (the field extraction rule): its
// type/length byte, then as many data bytes as its low six bits say. None
// when the field does not fit before `limit`.
std::optional<FieldSlot> extractField(std::span<const std::uint8_t> bytes, std::size_t cursor,
                                      std::size_t limit);

// Extracts the fields of `area` from its raw bytes, `length` bytes long:
// the fixed fields in order, then up to nine custom fields (further ones are
// passed over and dropped), up to the C1h end marker. The position of that
// marker, or none when the fields run into the checksum byte or past the area.
std::optional<std::size_t> extractAreaFields(InfoArea& area, std::size_t length, bool newFormat);

// Area indexes of ValidateAreaChecksum.
enum class ChecksumArea : std::uint8_t {
    CommonHeader = 0,
    Chassis = 2,
    Board = 3,
    Product = 4,
};

// 0 when the header (index 0) or the area (2 chassis, 3 board, 4 product)
// sums to 0; else kHeaderChecksumInvalid, kChassisChecksumInvalid,
// kBoardChecksumInvalid or kProductChecksumInvalid (not reported);
// kAlreadyReported for any other index.
ErrorCode ValidateAreaChecksum(const FruImage& image, int areaIndex);

} // namespace pellam
