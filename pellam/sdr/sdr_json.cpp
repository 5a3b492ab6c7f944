/*
 * Turns each repository record into one JSON object: header values, a type name from a small
 * table, the named fields of the record type's layout with their LS-first values and hex, the ID
 * string and the raw stored bytes. writeSdrJson numbers the records from 1 and writes one line for
 * each. A record whose type has no layout gets only its five header bytes as fields and a null ID
 * string.
 */
#include "sdr/sdr_json.h"

#include "core/json_output.h"
#include "sdr/sdr_layout.h"

#include <array>
#include <span>
#include <string_view>

namespace pellam {
namespace {

using json = nlohmann::ordered_json;

struct TypeName {
    std::uint8_t type;
    std::string_view name;
};
constexpr std::array<TypeName, 4> kTypeNames = {{
    {0x01, "full_sensor"},
    {0x02, "compact_sensor"},
    {0x10, "device_locator"},
    {sdr_layout::kOemType, "oem"},
}};

json typeName(std::uint8_t type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type)
            return entry.name;
    }
    // Types outside the table give a JSON null for record_type_name.
    return nullptr;
}

// A field's bytes as one number, LS byte first (as IPMI stores numbers).
unsigned valueOf(std::span<const std::uint8_t> bytes) {
    unsigned value = 0;
    // Reading from the last byte down turns bytes 34h 12h into 1234h.
    for (std::size_t i = bytes.size(); i > 0; --i)
        value = value << 8 | bytes[i - 1];
    return value;
}

json fieldsJson(const SdrRecord& record, const sdr_layout::Layout& layout, std::size_t hexCount) {
    json fields = json::array();
    for (const sdr_layout::FieldSpan& span : sdr_layout::fieldSpans(layout, hexCount)) {
        const auto bytes = std::span(record.bytes).subspan(span.offset, span.length);
        fields.push_back({{"name", span.name},
                          {"offset", span.offset},
                          {"value", valueOf(bytes)},
                          {"raw", hexBytes(bytes)}});
    }
    return fields;
}

} // namespace

json sdrRecordJson(const SdrRecord& record, std::size_t number) {
    const std::size_t total = record.storedLength();
    const sdr_layout::Layout* layout = sdr_layout::layoutOf(record.bytes[3]);
    const std::size_t idLength = layout ? sdr_layout::idStringLength(record, *layout) : 0;
    // With a layout, the fields cover every stored byte before the ID string: a 20-byte record
    // with a 6-byte ID string has 14 field bytes.
    const std::size_t hexCount = layout ? total - idLength : SdrRecord::kHeaderBytes;
    json out{{"number", number},
             {"record_id", record.recordId()},
             {"sdr_version", record.bytes[2]},
             {"record_type", record.bytes[3]},
             {"record_type_name", typeName(record.bytes[3])},
             {"length", total},
             {"fields",
              fieldsJson(record, layout ? *layout : sdr_layout::headerOnlyLayout(), hexCount)}};
    if (layout) {
        const auto id = std::span(record.bytes).subspan(hexCount, idLength);
        // The ID bytes are copied as characters, just as they are stored.
        out["id_string"] = std::string(id.begin(), id.end());
    } else {
        out["id_string"] = nullptr;
    }
    out["raw"] = hexBytes(std::span(record.bytes).first(total));
    return out;
}

void writeSdrJson(RunContext& run, const SdrRecordList& records) {
    for (std::size_t i = 0; i < records.size(); ++i)
        writeJsonLine(run, sdrRecordJson(records[i], i + 1));
}

} // namespace pellam
