/*
 * Turns each record kept by a read into one JSON object and writes them as JSON Lines.
 * selRecordJson classifies the record by its type byte and adds the fields of the matching view
 * from sel_record.h. It then adds the decoded texts when the record has a table row, or the reason
 * it was skipped when it has none, and ends with the raw bytes as hex. rowTexts renders the row as
 * the table does and passes its columns through cp437TextToUtf8; the CSV save uses it too.
 */
#include "sel/sel_json.h"

#include "common/cp437.h"

#include <array>

namespace vantrel {
namespace {

using json = nlohmann::ordered_json;

// Why the decoded table leaves a record out.
constexpr std::string_view kSkippedRevision = "unsupported event message revision";
constexpr std::string_view kSkippedType = "unknown record type";

std::string utf8(std::u16string_view text) {
    return common::cp437TextToUtf8(narrowText(text));
}

std::string_view kindName(SelRecordKind kind) {
    switch (kind) {
    case SelRecordKind::kSystemEvent:
        return "system_event";
    case SelRecordKind::kOemStamped:
        return "oem_timestamped";
    case SelRecordKind::kOem:
        return "oem";
    case SelRecordKind::kUnknown:
        break;
    }
    return "unknown";
}

// The time stamp: raw seconds, and what they mean.
json timeStampJson(std::uint32_t stamp) {
    // At or below kLastRelative the stamp counts seconds since BMC start, 0xFFFFFFFF means no
    // time, and any other value is read as the clock.
    constexpr std::uint32_t kUnspecified = 0xFFFFFFFF;
    constexpr std::uint32_t kLastRelative = 0x20000000;
    json out{{"raw", stamp}};
    if (stamp == kUnspecified)
        out["meaning"] = "unspecified";
    else if (stamp <= kLastRelative)
        out["meaning"] = "since_bmc_start";
    else
        out["meaning"] = "clock";
    const std::string iso = isoTimeStamp(stamp);
    // An empty text from isoTimeStamp becomes JSON null rather than an empty string.
    out["iso8601"] = iso.empty() ? json(nullptr) : json(iso);
    return out;
}

void addSystemEvent(const SelRecordBytes& bytes, json& out) {
    const SelEventRecord r = selEventRecord(bytes);
    out["timestamp"] = timeStampJson(r.timeStamp);
    out["generator_id"] = r.generatorId;
    out["evm_revision"] = r.evmRev;
    out["sensor_type"] = r.sensorType;
    out["sensor_number"] = r.sensorNumber;
    out["event_type"] = r.eventType();
    out["direction"] = r.deassertion() ? "deassertion" : "assertion";
    out["event_data"] = hexBytes(r.eventData);
}

void addOemStamped(const SelRecordBytes& bytes, json& out) {
    const SelOemStampedRecord r = selOemStampedRecord(bytes);
    out["timestamp"] = timeStampJson(r.timeStamp);
    out["manufacturer_id"] = r.manufacturerId;
    out["oem_data"] = hexBytes(r.oemData);
}

json textsJson(const DecodeContext& context, const ReadRecord& record) {
    // A record the table left out has no rendered texts, and null marks that.
    if (record.row == 0)
        return nullptr;
    const RowTexts texts = rowTexts(context, record);
    return json{{"time_stamp", texts.timeStamp},
                {"sensor", texts.sensor},
                {"description", texts.description},
                {"generator", texts.generator}};
}

std::string_view skipReason(const ReadRecord& record) {
    // Only records with row 0 reach this, so a known type here was dropped for its event message
    // revision.
    return selRecordKind(record.bytes[2]) == SelRecordKind::kUnknown ? kSkippedType
                                                                     : kSkippedRevision;
}

} // namespace

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string out;
    // Two digits per byte, high nibble first: {0x0A, 0xFF} gives "0AFF".
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

RowTexts rowTexts(const DecodeContext& context, const ReadRecord& record) {
    constexpr std::array<std::int32_t, kDecodedColumns> kNoWidths{};
    const DecodedRow row = renderDecodedRow(context, record.bytes, record.row, kNoWidths);
    // Only columns 1 to 4 are used; column 0 and the width-cut line are not used.
    return {utf8(row.columns[1]), utf8(row.columns[2]), utf8(row.columns[3]), utf8(row.columns[4])};
}

json selRecordJson(const DecodeContext& context, const ReadRecord& record) {
    const SelRecordBytes& bytes = record.bytes;
    const SelRecordKind kind = selRecordKind(bytes[2]);
    // ordered_json keeps insertion order, so every line starts with id, type and kind and ends
    // with raw.
    json out{{"record_id", static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8)},
             {"record_type", bytes[2]},
             {"kind", kindName(kind)}};
    // An unknown kind gets no fields beyond id, type and kind.
    if (kind == SelRecordKind::kSystemEvent)
        addSystemEvent(bytes, out);
    else if (kind == SelRecordKind::kOemStamped)
        addOemStamped(bytes, out);
    else if (kind == SelRecordKind::kOem)
        out["oem_data"] = hexBytes(selOemRecord(bytes).oemData);
    out["row"] = record.row == 0 ? json(nullptr) : json(record.row);
    out["text"] = textsJson(context, record);
    if (record.row == 0)
        out["skipped"] = skipReason(record);
    out["raw"] = hexBytes(bytes);
    return out;
}

ViewerResult writeSelJsonLines(platform::DosFile& file, const DecodeContext& context,
                               const SelModel& model) {
    for (const ReadRecord& record : model.records) {
        // Every record is written, skipped ones included, each line ended by a bare LF, unlike the
        // CSV's CR LF.
        if (!file.write(selRecordJson(context, record).dump() + "\n"))
            return ViewerResult::kFileWriteFailed;
    }
    return ViewerResult::kOk;
}

} // namespace vantrel
