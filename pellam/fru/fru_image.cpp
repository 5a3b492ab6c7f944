/*
 * Holds a FRU image's information areas, along with helpers that take fields out of raw area bytes
 * and check their sums. extractAreaFields walks an area's raw bytes with extractField and stores
 * each field through slots(), which lists the fixed slots in use and then the custom ones. area()
 * and areaLength() pick the member for a kind, and ValidateAreaChecksum sums the header or an
 * area's first length bytes.
 */
#include "fru/fru_image.h"

#include <algorithm>

namespace pellam {

// The pointers point into `fixed` and `custom`. In old format, board and product leave out their
// last fixed slot, so an old-format board gives 4 + 9 = 13 slots.
std::vector<FieldSlot*> InfoArea::slots(bool newFormat) {
    std::vector<FieldSlot*> all;
    const std::size_t used = usedFixedFields(kind, newFormat);
    for (std::size_t i = 0; i < used; ++i)
        all.push_back(&fixed[i]);
    for (FieldSlot& slot : custom)
        all.push_back(&slot);
    return all;
}

std::vector<const FieldSlot*> InfoArea::slots(bool newFormat) const {
    std::vector<const FieldSlot*> all;
    // The const overload reuses the non-const one and only reads the pointers.
    for (FieldSlot* slot : const_cast<InfoArea*>(this)->slots(newFormat))
        all.push_back(slot);
    return all;
}

const InfoArea& FruImage::area(InfoAreaKind kind) const {
    return const_cast<FruImage*>(this)->area(kind);
}

InfoArea& FruImage::area(InfoAreaKind kind) {
    switch (kind) {
    case InfoAreaKind::Chassis:
        return chassis;
    case InfoAreaKind::Board:
        return board;
    // Any kind other than chassis or board selects product; areaLength follows the same rule.
    default:
        return product;
    }
}

ErrorCode FruImage::firstAreaFault() const {
    for (const InfoArea* area : {&chassis, &board, &product}) {
        if (area->readFault != ErrorCode::kSuccess)
            return area->readFault;
    }
    return ErrorCode::kSuccess;
}

std::uint16_t& FruImage::areaLength(InfoAreaKind kind) {
    switch (kind) {
    case InfoAreaKind::Chassis:
        return chassisLength;
    case InfoAreaKind::Board:
        return boardLength;
    default:
        return productLength;
    }
}

bool validCommonHeader(std::span<const std::uint8_t, fru_header::kSize> header) {
    // Eight zero bytes also sum to zero, so they are refused separately.
    const bool allZero =
        std::all_of(header.begin(), header.end(), [](std::uint8_t byte) { return byte == 0; });
    return !allZero && sumsToZero(header);
}

std::optional<FieldSlot> extractField(std::span<const std::uint8_t> bytes, std::size_t cursor,
                                      std::size_t limit) {
    limit = std::min(limit, bytes.size());
    if (cursor >= limit)
        return std::nullopt;
    FieldSlot slot;
    slot.typeLength = bytes[cursor];
    // An end marker is returned without any length check. Any other field needs 1 + length bytes
    // before the limit: at cursor 3, a 5-byte field needs a limit of at least 9.
    if (slot.isEnd())
        return slot;
    const std::size_t length = lengthOf(slot.typeLength);
    if (cursor + 1 + length > limit)
        return std::nullopt;
    const auto data = bytes.subspan(cursor + 1, length);
    slot.data.assign(data.begin(), data.end());
    return slot;
}

std::optional<std::size_t> extractAreaFields(InfoArea& area, std::size_t length, bool newFormat) {
    // Fields and their end marker must end before the checksum byte.
    const std::size_t limit = std::min(length, area.raw.size()) - (length > 0 ? 1 : 0);
    std::size_t cursor = firstFieldPosition(area.kind);
    std::size_t kept = 0;
    const std::vector<FieldSlot*> slots = area.slots(newFormat);
    for (;;) {
        std::optional<FieldSlot> field = extractField(area.raw, cursor, limit);
        if (!field)
            return std::nullopt;
        if (field->isEnd()) {
            // The end marker goes into the next slot, and later slots keep what they held; the
            // custom slots of a freshly built area hold end markers.
            if (kept < slots.size())
                *slots[kept] = FieldSlot::end();
            return cursor;
        }
        cursor += 1 + field->data.size();
        // Custom fields beyond nine are walked over and dropped.
        if (kept < slots.size())
            *slots[kept++] = std::move(*field);
    }
}

ErrorCode ValidateAreaChecksum(const FruImage& image, int areaIndex) {
    // A damaged area was blanked when it was read: its checksum is not there.
    const auto areaSum = [](const InfoArea& area, std::size_t length) {
        // A length beyond the 256-byte raw array is clamped to it.
        return area.readFault == ErrorCode::kSuccess &&
               sumsToZero(std::span(area.raw).first(std::min(length, area.raw.size())));
    };
    switch (static_cast<ChecksumArea>(areaIndex)) {
    case ChecksumArea::CommonHeader:
        return sumsToZero(image.header) ? ErrorCode::kSuccess : ErrorCode::kHeaderChecksumInvalid;
    case ChecksumArea::Chassis:
        return areaSum(image.chassis, image.chassisLength) ? ErrorCode::kSuccess
                                                           : ErrorCode::kChassisChecksumInvalid;
    case ChecksumArea::Board:
        return areaSum(image.board, image.boardLength) ? ErrorCode::kSuccess
                                                       : ErrorCode::kBoardChecksumInvalid;
    case ChecksumArea::Product:
        return areaSum(image.product, image.productLength) ? ErrorCode::kSuccess
                                                           : ErrorCode::kProductChecksumInvalid;
    default:
        // Indexes 1 and 5, and any other value outside the enum, also take this path.
        return ErrorCode::kAlreadyReported;
    }
}

} // namespace pellam
