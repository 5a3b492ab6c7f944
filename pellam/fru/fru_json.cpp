/*
 * Turns a read FRU device into one ordered JSON object: the target, the common header byte by
 * byte, the internal-use area, the chassis, board and product areas, the MultiRecord records and
 * the whole image as hex. fruDeviceJson walks kAreas, so the information areas always come out in
 * chassis, board, product order under their keys. For each area, areaJson picks one of four
 * outcomes: damaged, absent (null), not initialized or ok. An ok area lists its fields from the
 * area's slots: the first ones take AreaNames labels and the rest are numbered. Ordered JSON keeps
 * insertion order, so the key order of the output follows the order of the code.
 */
#include "fru/fru_json.h"

#include "core/json_output.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace pellam {
namespace {

using json = nlohmann::ordered_json;

// Indexed by the FieldType value cast to size_t, so the order of these names must follow the
// numeric order of the enum.
constexpr std::array<std::string_view, 4> kTypeNames = {"binary", "bcd_plus", "ascii6", "ascii8"};

// One name per common-header byte, in byte order; headerJson pairs name i with image.header[i].
constexpr std::array<std::string_view, fru_header::kSize> kHeaderNames = {"version",
                                                                          "internal_use_offset",
                                                                          "chassis_offset",
                                                                          "board_offset",
                                                                          "product_offset",
                                                                          "multirecord_offset",
                                                                          "pad",
                                                                          "checksum"};

// The fixed fields' names, in area order, as the display labels them.
struct AreaNames {
    InfoAreaKind kind;
    std::size_t headerSlot;
    std::string_view key;
    std::span<const std::string_view> labels;
};
constexpr std::array<std::string_view, 2> kChassisLabels = {"Part Number", "Serial Number"};
constexpr std::array<std::string_view, 5> kBoardLabels = {
    "Manufacturer Name", "Product Name", "Serial Number", "Part Number", "Mftr FRU File ID"};
constexpr std::array<std::string_view, 7> kProductLabels = {
    "Manufacturer Name", "Product Name", "Part Number",     "Product Version",
    "Serial Number",     "Asset Tag",    "Mftr FRU File ID"};
// The labels span is what fieldsJson uses to name the fixed fields, and headerSlot is what
// damagedRaw uses to find the area's offset when the image holds nothing for it.
constexpr std::array<AreaNames, 3> kAreas = {{
    {InfoAreaKind::Chassis, fru_header::kChassis, "chassis", kChassisLabels},
    {InfoAreaKind::Board, fru_header::kBoard, "board", kBoardLabels},
    {InfoAreaKind::Product, fru_header::kProduct, "product", kProductLabels},
}};

// Minutes from 1 January 1996 00:00 as ISO 8601 date and time (no zone: the
// board's clock keeps local time).
std::string manufacturingTime(unsigned long minutes) {
    using namespace std::chrono;
    // Example: 1500 minutes is one day and one hour past the epoch, giving 1996-01-02T01:00:00;
    // the seconds are always 00 because the input counts whole minutes.
    const sys_seconds at =
        sys_days{year{1996} / January / 1} + std::chrono::minutes{static_cast<long>(minutes)};
    const year_month_day date{floor<days>(at)};
    const hh_mm_ss time{at - floor<days>(at)};
    // The widest output, "YYYY-MM-DDTHH:MM:00", is 19 characters plus the terminator, which fits
    // the 32-byte buffer.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02ld:%02ld:00",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()));
    return text.data();
}

// The data is clipped to the smaller of the length in the type/length byte and the bytes the slot
// holds, so a length of 10 over 6 stored bytes shows 6; binary fields repeat the hex as their
// value instead of being decoded.
json fieldJson(std::string_view name, const FieldSlot& slot) {
    const FieldType type = typeOf(slot.typeLength);
    const auto data = std::span(slot.data).first(
        std::min<std::size_t>(lengthOf(slot.typeLength), slot.data.size()));
    return {{"name", name},
            {"type", kTypeNames[static_cast<std::size_t>(type)]},
            {"type_length", slot.typeLength},
            {"value", type == FieldType::Binary ? hexBytes(data) : decodeField(type, data)},
            {"raw", hexBytes(data)}};
}

json fieldsJson(const InfoArea& area, const AreaNames& names, bool newFormat) {
    json fields = json::array();
    // Slots are taken in order up to the first end marker; those past the count from
    // usedFixedFields are named by their position after it, so with 5 fixed fields slot 5 becomes
    // "Additional Field 1".
    const std::vector<const FieldSlot*> slots = area.slots(newFormat);
    const std::size_t fixed = usedFixedFields(area.kind, newFormat);
    for (std::size_t i = 0; i < slots.size() && !slots[i]->isEnd(); ++i) {
        const std::string name = i < fixed ? std::string(names.labels[i])
                                           : "Additional Field " + std::to_string(i - fixed + 1);
        fields.push_back(fieldJson(name, *slots[i]));
    }
    return fields;
}

// A damaged area's bytes as the device holds them (the image keeps it
// blank): from its header offset, as long as its length byte says, within
// what was read.
std::string damagedRaw(const FruImage& image, const AreaNames& names,
                       std::span<const std::uint8_t> raw) {
    // Header offsets count in kAreaUnit blocks, and the byte after the start holds the area's
    // length in the same blocks. When that length byte lies outside the bytes read, the result is
    // an empty string; otherwise the length is cut at the end of raw.
    const std::size_t start = image.header[names.headerSlot] * kAreaUnit;
    if (start + 1 >= raw.size())
        return {};
    const std::size_t length =
        std::min<std::size_t>(raw[start + 1] * kAreaUnit, raw.size() - start);
    return hexBytes(raw.subspan(start, length));
}

// The checks run in a set order: a read fault wins over everything, then a zero length gives JSON
// null, then an unset version byte gives not_initialized; only what passes all three is decoded as
// "ok".
json areaJson(const FruImage& image, const AreaNames& names, bool newFormat,
              std::span<const std::uint8_t> raw) {
    const InfoArea& area = image.area(names.kind);
    if (area.readFault != ErrorCode::kSuccess)
        return {{"state", "damaged"},
                {"error", errorJson(area.readFault)},
                {"raw", damagedRaw(image, names, raw)}};
    const std::uint16_t length = image.areaLength(names.kind);
    if (length == 0)
        return nullptr;
    if (fruAreaUninitialized(image, names.kind))
        return {{"state", "not_initialized"},
                {"error", errorJson(ErrorCode::kEepromNotInitialized)},
                {"raw", hexBytes(std::span(area.raw).first(length))}};
    // The version is the low nibble of byte 0, byte 2 holds the chassis type for the chassis and
    // the language for the others, and the last byte of the area is its checksum.
    json out{{"state", "ok"}, {"version", area.raw[0] & 0x0F}, {"length", length}};
    if (names.kind == InfoAreaKind::Chassis) {
        out["chassis_type"] = area.raw[2];
    } else {
        out["language"] = area.raw[2];
    }
    if (names.kind == InfoAreaKind::Board) {
        // Bytes 3 to 5 form a little-endian 24-bit count: DC 05 00 gives 0x05DC = 1500 minutes,
        // shown as 1996-01-02T01:00:00.
        const unsigned long minutes = area.raw[3] | area.raw[4] << 8 | area.raw[5] << 16;
        out["manufacturing_minutes"] = minutes;
        out["manufacturing_time"] = manufacturingTime(minutes);
    }
    out["fields"] = fieldsJson(area, names, newFormat);
    out["checksum"] = area.raw[length - 1];
    out["raw"] = hexBytes(std::span(area.raw).first(length));
    return out;
}

json headerJson(const FruImage& image) {
    json out = json::object();
    for (std::size_t i = 0; i < kHeaderNames.size(); ++i)
        out[std::string(kHeaderNames[i])] = image.header[i];
    out["raw"] = hexBytes(image.header);
    return out;
}

// Absent (internal-use offset 0) gives null; otherwise the length comes from
// image.internalUseLength, not from the area's bytes.
json internalUseJson(const FruImage& image) {
    if (image.header[fru_header::kInternalUse] == 0)
        return nullptr;
    const auto bytes = std::span(image.internalUse).first(image.internalUseLength);
    return {{"version", image.internalUse[0] & 0x0F},
            {"length", bytes.size()},
            {"raw", hexBytes(bytes)}};
}

// With no MultiRecord offset the result is an empty array, not null as for the other areas; each
// record shows its type (header byte 0), version nibble (byte 1) and the two checksums (bytes 3
// and 4).
json multiRecordsJson(const FruImage& image) {
    json records = json::array();
    if (image.header[fru_header::kMultiRecord] == 0)
        return records;
    for (std::size_t i = 0; i < image.multiRecords.count(); ++i) {
        const MultiRecordArea& record = *image.multiRecords.at(i);
        records.push_back({{"type", record.header[0]},
                           {"version", record.header[1] & 0x0F},
                           {"end_of_list", record.endOfList()},
                           {"length", record.data.size()},
                           {"record_checksum", record.header[3]},
                           {"header_checksum", record.header[4]},
                           {"header_raw", hexBytes(record.header)},
                           {"data", hexBytes(record.data)}});
    }
    return records;
}

} // namespace

// Only the first entry of the target's address list is shown.
json fruTargetJson(const FruTarget& target) {
    return {{"nvs_type", nvsTypeName(target.nvsType)},
            {"controller", target.controller},
            {"device_id", target.deviceId},
            {"lun", target.lun},
            {"bus", target.bus},
            {"address", target.addresses[0]}};
}

// The chassis area never counts as uninitialized; the others count only when they were read
// without a fault, have a nonzero length, and have a first byte other than 01h.
bool fruAreaUninitialized(const FruImage& image, InfoAreaKind kind) {
    const InfoArea& area = image.area(kind);
    return kind != InfoAreaKind::Chassis && area.readFault == ErrorCode::kSuccess &&
           image.areaLength(kind) != 0 && area.raw[0] != 0x01;
}

json fruDeviceJson(const FruTarget& target, const FruImage& image, bool newFormat,
                   std::span<const std::uint8_t> raw) {
    // The same raw span feeds the top-level "raw" and the bytes shown for any damaged area.
    json out{{"target", fruTargetJson(target)},
             {"common_header", headerJson(image)},
             {"internal_use", internalUseJson(image)}};
    for (const AreaNames& names : kAreas)
        out[std::string(names.key)] = areaJson(image, names, newFormat, raw);
    out["multirecords"] = multiRecordsJson(image);
    out["raw"] = hexBytes(raw);
    return out;
}

} // namespace pellam
