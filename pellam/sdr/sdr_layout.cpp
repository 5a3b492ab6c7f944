// How each SDR record type is laid out for the save file and the JSON
// display: its named bytes and its ID string.
#include "sdr/sdr_layout.h"

#include <algorithm>
#include <array>

namespace pellam::sdr_layout {
namespace {

constexpr std::size_t kIdLengthMask = 0x3F; // type/length byte: bits 5-0 count the bytes

// Comments of the hex lines; they are never read back.
constexpr std::array<std::string_view, 44> kFullSensorNames = {
    "Record ID",
    "SDR Version",
    "Record Type",
    "Record Length",
    "Sensor Owner ID",
    "Sensor Owner LUN",
    "Sensor Number",
    "Sensor Owner Confirmation",
    "Sensor Module FRU Inventory Device Owner ID",
    "Sensor Initialization",
    "Sensor Capabilities",
    "Sensor Type",
    "Event / Reading Base Type",
    "Event Trigger Mask",
    "Event Reading Masks",
    "Sensor Units 1",
    "Sensor Units 2 - Base Unit",
    "Sensor Units 3 - Modifier Unit",
    "Linearization",
    "M",
    "M, Tolerance",
    "B",
    "B, Accuracy",
    "Accuracy, Accuracy Exp",
    "R exp, B exp",
    "Analog Characteristic Flags",
    "Nominal Reading",
    "Normal Maximum",
    "Normal Minimum",
    "Sensor Maximum Reading",
    "Sensor Minimum Reading",
    "Readable Threshold Mask",
    "Settable Threshold Mask",
    "Upper Non-Recoverable",
    "Upper Critical",
    "Upper Non-Critical",
    "Lower Non-Recoverable",
    "Lower Critical",
    "Lower Non-Critical",
    "Positive Hysterisis Value",
    "Negative Hysterisis Value",
    "OEM",
    "Entity ID",
    "Type/Length Code",
};

// A compact sensor record starts like a full one: its first 11 names are
// the full list's.
constexpr std::size_t kSharedSensorNames = 11;
constexpr std::array<std::string_view, 11> kCompactOnlyNames = {
    "Sensor Record Sharing",
    "Sensor Type",
    "Event Trigger Base",
    "Event Trigger Mask",
    "Event Reading Masks",
    "Sensor Units 1",
    "Sensor Units 2 - Base Unit",
    "Sensor Units 3 - Modifier Unit",
    "OEM",
    "Entity ID",
    "Type/Length Code",
};

// Built at compile time from the full list's first 11 names and the 11 compact-only names, so the
// shared names cannot drift apart.
constexpr std::array<std::string_view, kSharedSensorNames + kCompactOnlyNames.size()>
    kCompactSensorNames = [] {
        std::array<std::string_view, kSharedSensorNames + kCompactOnlyNames.size()> names{};
        std::copy_n(kFullSensorNames.begin(), kSharedSensorNames, names.begin());
        std::copy(kCompactOnlyNames.begin(), kCompactOnlyNames.end(),
                  names.begin() + kSharedSensorNames);
        return names;
    }();

constexpr std::array<std::string_view, 14> kDeviceLocatorNames = {
    "Record ID",
    "SDR Version",
    "Record Type",
    "Record Length",
    "Device Slave Address",
    "IPMB ID",
    "Address Span",
    "Device Confirmation",
    "Device Type",
    "Device Type Modifier",
    "Device Location",
    "Optional Command Support",
    "OEM",
    "Type/Length Code",
};

// Offsets where a two-byte field starts; each list begins with the record ID at 0. Names are taken
// one per field, not one per byte, so a pair such as full sensor bytes 8 and 9 uses a single name.
constexpr std::array<std::size_t, 4> kFullSensorPairs = {0, 8, 15, 17};
constexpr std::array<std::size_t, 5> kCompactSensorPairs = {0, 8, 13, 17, 19};
constexpr std::array<std::size_t, 2> kDeviceLocatorPairs = {0, 8};
constexpr std::array<std::size_t, 1> kOemPairs = {0};

// Each entry gives the type, the offset of the type/length byte, the pair starts and the field
// names; the OEM entry borrows the four header names.
const std::array<Layout, 4> kLayouts = {{
    {0x01, 47, kFullSensorPairs, kFullSensorNames},
    {0x02, 26, kCompactSensorPairs, kCompactSensorNames},
    {0x10, 15, kDeviceLocatorPairs, kDeviceLocatorNames},
    // The body of an OEM record is its "ID string"; its length is byte 4.
    {kOemType, 4, kOemPairs, std::span(kDeviceLocatorNames).first(4)},
}};

// The five header bytes of a record of any other type.
const Layout kHeaderOnlyLayout{0x00, 4, kOemPairs, std::span(kDeviceLocatorNames).first(4)};

} // namespace

// Searches the four layouts by type; null makes sdrRecordJson fall back on the header-only layout.
const Layout* layoutOf(std::uint8_t type) {
    const auto found = std::find_if(kLayouts.begin(), kLayouts.end(),
                                    [type](const Layout& layout) { return layout.type == type; });
    return found == kLayouts.end() ? nullptr : &*found;
}

const Layout& headerOnlyLayout() {
    return kHeaderOnlyLayout;
}

std::size_t idStringLength(const SdrRecord& record, const Layout& layout) {
    const std::size_t total = record.storedLength();
    // A record too short to reach its type/length byte has no ID string, so every stored byte
    // stays a field.
    if (layout.idLengthOffset >= total)
        return 0;
    // Everything after the type/length byte could be text; this caps the stated length.
    const std::size_t available = total - layout.idLengthOffset - 1;
    // An OEM record states its length in byte 4, the body length, and its idLengthOffset is 4, so
    // its whole body is text. Other types use bits 5-0 of the type/length byte. For example, a
    // compact record with 32 stored bytes and C8h at offset 26 states 8 but keeps 5.
    const std::size_t stated = layout.type == kOemType
                                   ? record.bytes[4]
                                   : record.bytes[layout.idLengthOffset] & kIdLengthMask;
    return std::min(stated, available);
}

std::vector<FieldSpan> fieldSpans(const Layout& layout, std::size_t hexCount) {
    std::vector<FieldSpan> spans;
    // Each pass emits one field and takes the next name. Once the names run out, every further
    // field is called kExtraByteName, as happens when a record holds more bytes before its ID
    // string than its list names.
    for (std::size_t i = 0; i < hexCount; ++i) {
        const bool paired =
            std::find(layout.pairs.begin(), layout.pairs.end(), i) != layout.pairs.end();
        // A pair start takes two bytes unless only one byte remains. Header-only example with
        // hexCount 5: the record ID at 0-1, then bytes 2, 3 and 4.
        const std::size_t length = paired && i + 1 < hexCount ? 2 : 1;
        const std::size_t line = spans.size();
        spans.push_back(
            {line < layout.names.size() ? layout.names[line] : kExtraByteName, i, length});
        // This step and the loop's ++i together move to the byte after the field.
        i += length - 1;
    }
    return spans;
}

} // namespace pellam::sdr_layout
