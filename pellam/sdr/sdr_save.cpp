// Saving the repository as an SDR description file the SDR loader reads back.
#include "core/text_format.h"
#include "sdr/sdr_display.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pellam {
namespace {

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

// The comment of hex lines past the end of a name list (bytes between the
// named fields and the ID string of an over-long record).
constexpr std::string_view kExtraByteName = "Extra Byte";
// The comment of an ID string written as hex data.
constexpr std::string_view kIdBytesName = "ID String";

constexpr std::uint8_t kOemType = 0xC0;
constexpr std::size_t kIdLengthMask = 0x3F; // type/length byte: bits 5-0 count the bytes

// The longest quoted text the loader takes for an ID string.
constexpr std::size_t kMaxQuotedId = 22;
constexpr std::size_t kMaxQuotedOemText = 56;

// Until an OEM record gives one, the header's version text.
constexpr std::string_view kDefaultVersion = "0.10";
constexpr std::size_t kVersionLength = 4;

// How one record type is laid out: where its ID string length sits, which
// byte pairs share a hex line (first byte of each pair), the line comments.
struct Layout {
    std::uint8_t type;
    std::size_t idLengthOffset; // the type/length byte; the ID string follows it
    std::span<const std::size_t> pairs;
    std::span<const std::string_view> names;
};

constexpr std::array<std::size_t, 4> kFullSensorPairs = {0, 8, 15, 17};
constexpr std::array<std::size_t, 5> kCompactSensorPairs = {0, 8, 13, 17, 19};
constexpr std::array<std::size_t, 2> kDeviceLocatorPairs = {0, 8};
constexpr std::array<std::size_t, 1> kOemPairs = {0};

const std::array<Layout, 4> kLayouts = {{
    {0x01, 47, kFullSensorPairs, kFullSensorNames},
    {0x02, 26, kCompactSensorPairs, kCompactSensorNames},
    {0x10, 15, kDeviceLocatorPairs, kDeviceLocatorNames},
    // The body of an OEM record is its "ID string"; its length is byte 4.
    {kOemType, 4, kOemPairs, std::span(kDeviceLocatorNames).first(4)},
}};

const Layout* layoutOf(std::uint8_t type) {
    const auto found = std::find_if(kLayouts.begin(), kLayouts.end(),
                                    [type](const Layout& layout) { return layout.type == type; });
    return found == kLayouts.end() ? nullptr : &*found;
}

// Bytes of the ID string at the end of the record. Never more than follow
// the type/length byte, so that every header byte stays a hex line and the
// text always ends exactly where the record ends.
std::size_t idStringLength(const SdrRecord& record, const Layout& layout) {
    const std::size_t total = record.storedLength();
    if (layout.idLengthOffset >= total)
        return 0;
    const std::size_t available = total - layout.idLengthOffset - 1;
    const std::size_t stated = layout.type == kOemType
                                   ? record.bytes[4]
                                   : record.bytes[layout.idLengthOffset] & kIdLengthMask;
    return std::min(stated, available);
}

bool quotable(char c) {
    return c >= 0x20 && c <= 0x7E && c != '\'';
}

// Whether the loader reads the text back as a quoted token.
bool quotableText(std::string_view text, bool oem) {
    return text.size() <= (oem ? kMaxQuotedOemText : kMaxQuotedId) &&
           std::all_of(text.begin(), text.end(), quotable);
}

// The ID string as quoted text; one that quotes cannot carry (control
// characters, apostrophes, too long for the loader) as hex data, marked
// with '#' so that a last byte C0 does not end the record early.
std::string idStringText(std::string_view text, bool oem) {
    if (quotableText(text, oem))
        return "\t'" + std::string(text) + "'\n";
    std::string out;
    for (const char c : text)
        out += formatText("\t%02X#\t\t// %.*s\n", static_cast<unsigned char>(c),
                          static_cast<int>(kIdBytesName.size()), kIdBytesName.data());
    return out;
}

// The hex lines of the bytes before the ID string, one name each.
std::string hexLines(const SdrRecord& record, const Layout& layout, std::size_t hexCount) {
    std::string out;
    std::size_t line = 0;
    for (std::size_t i = 0; i < hexCount; ++i, ++line) {
        out += formatText("\t%02X", record.bytes[i]);
        const bool paired =
            std::find(layout.pairs.begin(), layout.pairs.end(), i) != layout.pairs.end();
        if (paired && i + 1 < hexCount)
            out += formatText("%02X", record.bytes[++i]);
        const std::string_view name =
            line < layout.names.size() ? layout.names[line] : kExtraByteName;
        out += "\t\t// " + std::string(name) + "\n";
    }
    return out;
}

// The version text of an OEM record: the last four characters of its body,
// blank-filled when the body is shorter, so that the rewritten header keeps
// its length. A body without such text leaves the version as it was.
void takeVersion(std::string_view body, std::string& version) {
    const std::string_view last = body.substr(body.size() - std::min(body.size(), kVersionLength));
    if (last.empty() || !std::all_of(last.begin(), last.end(), quotable))
        return;
    version = std::string(last);
    version.resize(kVersionLength, ' ');
}

std::string recordText(const SdrRecord& record, std::string& version) {
    const std::uint8_t type = record.bytes[3];
    std::string out = formatText("\n_SDR_TYPE\t%02X\n_REC_LEN\t%04X\n", type,
                                 static_cast<unsigned>(record.storedLength()));
    const Layout* layout = layoutOf(type);
    if (layout == nullptr)
        return out + "\tHelp!\n";
    const std::size_t idLength = idStringLength(record, *layout);
    const std::size_t hexCount = record.storedLength() - idLength;
    const std::string_view id(reinterpret_cast<const char*>(record.bytes.data()) + hexCount,
                              idLength);
    if (type == kOemType)
        takeVersion(id, version);
    return out + hexLines(record, *layout, hexCount) + idStringText(id, type == kOemType);
}

// The identification block by the flags of the last description file read;
// none for a format 1.5 file without an accepted version.
std::string identificationText(const RunContext& run, std::string_view version) {
    const char* format = nullptr;
    const char* ipmiVersion = nullptr;
    if (run.bmc.fileFormat15 && run.bmc.fileVersionAccepted) {
        format = "1.50";
        ipmiVersion = "1.50";
    } else if (run.bmc.fileFormat15 && run.bmc.newFormat) {
        format = "1.50";
        ipmiVersion = "1.00";
    } else if (!run.bmc.fileFormat15) {
        format = "1.40";
        ipmiVersion = "0.90";
    } else {
        return {};
    }
    return formatText("_LF_NAME       'SDR, ATE Version'\n_LF_VERSION    '%.*s'\n_LF_FMT_VER    "
                      "'%s'\n_IPMI_VERSION  '%s'\n\n_SDR (\n",
                      static_cast<int>(version.size()), version.data(), format, ipmiVersion);
}

std::string headerText(const RunContext& run, std::string_view version, std::uint16_t start,
                       std::uint16_t dataLength) {
    return identificationText(run, version) +
           formatText("_START_ADDR    %04X\n_DATA_LEN      %04X\n", start, dataLength);
}

// Record bytes 0 and 1 taken as one number, byte 0 high.
std::uint16_t addressOf(const SdrRecord& record) {
    return static_cast<std::uint16_t>(record.bytes[0] << 8 | record.bytes[1]);
}

} // namespace

bool saveSdrAsText(const RunContext& run, const SdrRecordList& records, platform::DosFile& file) {
    const std::uint16_t start = records.empty() ? 0 : addressOf(records.front());
    std::string text = headerText(run, kDefaultVersion, start, 0) +
                       "_NVS_TYPE      'IMBDEVICE'\n_DEV_BUS       FF\n_DEV_ADDRESS   20\n";
    std::string version(kDefaultVersion);
    for (const SdrRecord& record : records)
        text += recordText(record, version);
    text += ")  // End of SDR File\n";
    bool ok = file.write(text);

    // The header again, in place: the same length as the first time.
    std::uint16_t end = start;
    if (!records.empty())
        end = static_cast<std::uint16_t>(addressOf(records.back()) + records.back().storedLength());
    const auto dataLength = static_cast<std::uint16_t>(end - start);
    ok = file.seek(0) && ok;
    return file.write(headerText(run, version, start, dataLength)) && ok;
}

} // namespace pellam
