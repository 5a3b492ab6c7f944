// Saving the repository as an SDR description file the SDR loader reads back.
#include "core/text_format.h"
#include "sdr/sdr_display.h"
#include "sdr/sdr_layout.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pellam {
namespace {

// The comment of an ID string written as hex data.
constexpr std::string_view kIdBytesName = "ID String";
// The comment of the body bytes of a record without a layout of its own.
constexpr std::string_view kBodyBytesName = "Record Data";

// The longest quoted text the loader takes for an ID string.
constexpr std::size_t kMaxQuotedId = 22;
constexpr std::size_t kMaxQuotedOemText = 56;

// Until an OEM record gives one, the header's version text.
constexpr std::string_view kDefaultVersion = "0.10";
constexpr std::size_t kVersionLength = 4;

using sdr_layout::kOemType;
using sdr_layout::Layout;

bool quotable(char c) {
    return c >= 0x20 && c <= 0x7E && c != '\'';
}

// Whether the loader reads the text back as a quoted token.
bool quotableText(std::string_view text, bool oem) {
    return text.size() <= (oem ? kMaxQuotedOemText : kMaxQuotedId) &&
           std::all_of(text.begin(), text.end(), quotable);
}

// Bytes as hex data, one a line, marked with '#' so that a last byte C0
// does not end the record early.
std::string hexDataLines(std::string_view bytes, std::string_view name) {
    std::string out;
    for (const char c : bytes)
        out += formatText("\t%02X#\t\t// %.*s\n", static_cast<unsigned char>(c),
                          static_cast<int>(name.size()), name.data());
    return out;
}

// The ID string as quoted text; one that quotes cannot carry (control
// characters, apostrophes, too long for the loader) as hex data.
std::string idStringText(std::string_view text, bool oem) {
    if (quotableText(text, oem))
        return "\t'" + std::string(text) + "'\n";
    return hexDataLines(text, kIdBytesName);
}

// The hex lines of the bytes before the ID string, one name each.
std::string hexLines(const SdrRecord& record, const Layout& layout, std::size_t hexCount) {
    std::string out;
    for (const sdr_layout::FieldSpan& span : sdr_layout::fieldSpans(layout, hexCount)) {
        out += formatText("\t%02X", record.bytes[span.offset]);
        if (span.length == 2)
            out += formatText("%02X", record.bytes[span.offset + 1]);
        out += "\t\t// " + std::string(span.name) + "\n";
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
    const Layout* layout = sdr_layout::layoutOf(type);
    if (layout == nullptr) {
        // Any other record (entity association, FRU and controller locators,
        // ...) keeps its header lines and its body as hex data, so that the
        // loader reads back every byte.
        const std::string_view body(reinterpret_cast<const char*>(record.bytes.data()) +
                                        SdrRecord::kHeaderBytes,
                                    record.bodyLength());
        return out + hexLines(record, sdr_layout::headerOnlyLayout(), SdrRecord::kHeaderBytes) +
               hexDataLines(body, kBodyBytesName);
    }
    const std::size_t idLength = sdr_layout::idStringLength(record, *layout);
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
