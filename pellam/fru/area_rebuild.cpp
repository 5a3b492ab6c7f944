/*
 * Rebuilds one FRU info area (chassis, board or product) of the file image from resolved field
 * values, checking sizes and then writing fields, end marker, padding and checksum. Each public
 * function supplies its area's error codes and runs an AreaBuilder, which takes rebuild.fields in
 * order. Chassis uses the first node for the chassis type, and board passes its first node over
 * for the date. Each remaining node then fills the next field slot, while a cursor counts bytes
 * against the area length minus its checksum byte. layOut serializes the slots and writes the area
 * length back to the file.
 */
#include "fru/area_rebuild.h"

#include <algorithm>

namespace pellam {
namespace {

// Accepted chassis type range; anything outside gives kInvalidChassisType.
constexpr std::uint8_t kMinChassisType = 0x01;
constexpr std::uint8_t kMaxChassisType = 0x18;
// Raw offsets: byte 1 is the length in kAreaUnit units (read by layOut), byte 2 the chassis type,
// and bytes 3 to 5 the board's manufacturing date.
constexpr std::size_t kChassisTypePosition = 2;
constexpr std::size_t kDatePosition = 3;
constexpr std::size_t kDateBytes = 3;

struct AreaRules {
    InfoAreaKind kind;
    ErrorCode tooLarge;
    ErrorCode lengthByte;
};

class AreaBuilder {
  public:
    AreaBuilder(AreaRebuild& rebuild, const AreaRules& rules)
        : rebuild_(rebuild), rules_(rules), area_(rebuild.file.area(rules.kind)),
          deviceArea_(rebuild.device.area(rules.kind)) {}

    ErrorCode run();

  private:
    // Hands out nodes in list order and advances node_; null when there is no list or it is used
    // up, which ends the placing loops.
    FruField* nextNode() {
        if (rebuild_.fields == nullptr || node_ >= rebuild_.fields->size())
            return nullptr;
        return &(*rebuild_.fields)[node_++];
    }
    // limit_ is the area length minus its checksum byte.
    bool roomLeft() const { return cursor_ < limit_; }
    ErrorCode chassisType();
    void manufacturingDate();
    ErrorCode placeFields();
    ErrorCode unplacedValues();
    ErrorCode layOut();

    AreaRebuild& rebuild_;
    const AreaRules& rules_;
    InfoArea& area_;
    const InfoArea& deviceArea_;
    std::size_t node_ = 0;
    std::size_t cursor_ = 0;
    std::size_t limit_ = 0;
};

ErrorCode AreaBuilder::chassisType() {
    FruField* node = nextNode();
    if (node == nullptr || !roomLeft())
        return ErrorCode::kSuccess;
    // The type is resolved as a one-byte binary field, with the file's and device's current bytes
    // as candidates.
    const FieldSlot file{0x01, {area_.raw[kChassisTypePosition]}};
    const FieldSlot device{0x01, {deviceArea_.raw[kChassisTypePosition]}};
    node->type = FieldType::Binary;
    const ErrorCode result = rebuild_.resolve(*node, file, device, rebuild_.value);
    if (result != ErrorCode::kSuccess)
        return result;
    // An empty resolved value counts as type 0 and is rejected; e.g. 0x17 passes and 0x19 fails.
    const std::uint8_t type = rebuild_.value.length > 0 ? rebuild_.value.bytes[0] : 0;
    if (type < kMinChassisType || type > kMaxChassisType)
        return ErrorCode::kInvalidChassisType;
    area_.raw[kChassisTypePosition] = type;
    ++cursor_;
    return ErrorCode::kSuccess;
}

// The date node is passed over: the device's date stays when the device
// holds one, else the current time, unless /MD keeps the file's date.
void AreaBuilder::manufacturingDate() {
    // The date node is consumed so that the next node lines up with the first board field slot.
    nextNode();
    if (!rebuild_.keepFileDate) {
        const auto deviceDate = std::span(deviceArea_.raw).subspan(kDatePosition, kDateBytes);
        // A device that was not read, or a date of all zero bytes, counts as having no date.
        const bool deviceHasDate =
            rebuild_.deviceRead &&
            std::any_of(deviceDate.begin(), deviceDate.end(), [](std::uint8_t b) { return b; });
        std::array<std::uint8_t, kDateBytes> date{};
        if (deviceHasDate)
            std::copy(deviceDate.begin(), deviceDate.end(), date.begin());
        else
            date = fruClockBytes(rebuild_.clockMinutes);
        std::copy(date.begin(), date.end(), area_.raw.begin() + kDatePosition);
    }
    // The cursor jumps past the fixed board header to where its fields start.
    cursor_ = firstFieldPosition(InfoAreaKind::Board);
}

ErrorCode AreaBuilder::placeFields() {
    const std::vector<FieldSlot*> slots = area_.slots(rebuild_.newFormat);
    const std::vector<const FieldSlot*> deviceSlots = deviceArea_.slots(rebuild_.newFormat);
    std::size_t i = 0;
    // Stops at the first end slot, when nodes run out, or when the cursor reaches limit_. Overflow
    // is checked again in layOut.
    for (; i < slots.size() && !slots[i]->isEnd(); ++i) {
        FruField* node = roomLeft() ? nextNode() : nullptr;
        if (node == nullptr)
            break;
        const ErrorCode result =
            rebuild_.resolve(*node, *slots[i], *deviceSlots[i], rebuild_.value);
        if (result != ErrorCode::kSuccess)
            return result;
        // Only an 8-bit ASCII field of one byte would read as the end of
        // the fields (C1h); one byte of another type is a field like any.
        const std::size_t length = rebuild_.value.length;
        if (length == 1 && node->type == FieldType::Ascii8)
            return ErrorCode::kFieldLengthOne;
        // kFieldLengthMask is the largest length the type/length byte can hold.
        if (length > kFieldLengthMask)
            return rules_.tooLarge;
        slots[i]->typeLength = typeLengthByte(node->type, length);
        const auto bytes = rebuild_.value.view();
        slots[i]->data.assign(bytes.begin(), bytes.end());
        cursor_ += length;
    }
    // Leftover values are checked only when every slot was filled; stopping early for room or
    // nodes returns success.
    const bool slotsEnded = i == slots.size() || slots[i]->isEnd();
    return slotsEnded ? unplacedValues() : ErrorCode::kSuccess;
}

// A value given for a field the file's area does not have (a custom field
// past its last one) would be lost without a word.
ErrorCode AreaBuilder::unplacedValues() {
    while (FruField* node = nextNode()) {
        if (node->value)
            return ErrorCode::kInvalidFruField;
    }
    return ErrorCode::kSuccess;
}

ErrorCode AreaBuilder::layOut() {
    // The length comes from the area's own length byte; e.g. a byte of 8 gives 8 * kAreaUnit
    // bytes.
    const std::size_t length = area_.raw[1] * kAreaUnit;
    if (length == 0 || length > InfoArea::kRawSize)
        return rules_.lengthByte;
    std::vector<std::uint8_t> fields;
    for (const FieldSlot* slot : area_.slots(rebuild_.newFormat)) {
        if (slot->isEnd())
            break;
        fields.push_back(slot->typeLength);
        fields.insert(fields.end(), slot->data.begin(), slot->data.end());
    }
    fields.push_back(kEndOfFields);
    const std::size_t start = firstFieldPosition(rules_.kind);
    // The fields and the end marker must fit before the checksum byte at length - 1.
    if (start + fields.size() > length - 1)
        return rules_.tooLarge;
    std::copy(fields.begin(), fields.end(), area_.raw.begin() + static_cast<std::ptrdiff_t>(start));
    // Bytes between the end marker and the checksum are zeroed, so nothing from the earlier layout
    // stays.
    std::fill(area_.raw.begin() + static_cast<std::ptrdiff_t>(start + fields.size()),
              area_.raw.begin() + static_cast<std::ptrdiff_t>(length - 1), 0x00);
    // The checksum covers every byte before it and is kept both in the area record and as its last
    // byte.
    area_.checksum = zeroChecksum(std::span(area_.raw).first(length - 1));
    area_.raw[length - 1] = area_.checksum;
    // The file's recorded length for the area is replaced by the length taken from the area's own
    // byte.
    rebuild_.file.areaLength(rules_.kind) = static_cast<std::uint16_t>(length);
    return ErrorCode::kSuccess;
}

ErrorCode AreaBuilder::run() {
    const std::size_t length = rebuild_.file.areaLength(rules_.kind);
    // A zero length means the file has no such area, so nothing is rebuilt.
    if (length == 0)
        return ErrorCode::kSuccess;
    if (length > InfoArea::kRawSize)
        return rules_.lengthByte;
    limit_ = length - 1;
    cursor_ = kChassisTypePosition;
    ErrorCode result = ErrorCode::kSuccess;
    // Product areas take neither branch: cursor_ stays at 2 and placeFields starts with the first
    // node.
    if (rules_.kind == InfoAreaKind::Chassis)
        result = chassisType();
    else if (rules_.kind == InfoAreaKind::Board)
        manufacturingDate();
    if (result == ErrorCode::kSuccess)
        result = placeFields();
    return result == ErrorCode::kSuccess ? layOut() : result;
}

// A fresh builder on each call, so node_, cursor_ and limit_ start at zero.
ErrorCode rebuildArea(AreaRebuild& rebuild, const AreaRules& rules) {
    return AreaBuilder(rebuild, rules).run();
}

} // namespace

ErrorCode RebuildChassisArea(AreaRebuild& rebuild) {
    static constexpr AreaRules kRules{InfoAreaKind::Chassis, ErrorCode::kChassisDataTooLarge,
                                      ErrorCode::kChassisLengthInFile};
    return rebuildArea(rebuild, kRules);
}

ErrorCode RebuildBoardArea(AreaRebuild& rebuild) {
    static constexpr AreaRules kRules{InfoAreaKind::Board, ErrorCode::kBoardDataTooLarge,
                                      ErrorCode::kBoardLengthInFile};
    return rebuildArea(rebuild, kRules);
}

ErrorCode RebuildProductArea(AreaRebuild& rebuild) {
    static constexpr AreaRules kRules{InfoAreaKind::Product, ErrorCode::kProductDataTooLarge,
                                      ErrorCode::kInvalidProductArea};
    return rebuildArea(rebuild, kRules);
}

} // namespace pellam
