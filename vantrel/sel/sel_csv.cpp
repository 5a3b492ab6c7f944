/*
 * Writes the decoded event table as CSV: the fixed header, then one CR LF line per record that has
 * a table row, built from the same rowTexts the JSON save uses.
 */
#include "sel/sel_csv.h"

#include "sel/sel_json.h"

namespace vantrel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string csvRow(const DecodeContext& context, const ReadRecord& record) {
    const RowTexts texts = rowTexts(context, record);
    // The record ID is bytes 0 and 1, low byte first: 0x34, 0x12 gives 4660.
    const auto id = static_cast<unsigned>(record.bytes[0] | record.bytes[1] << 8);
    return std::to_string(record.row) + ',' + std::to_string(id) + ',' + csvField(texts.timeStamp) +
           ',' + csvField(texts.sensor) + ',' + csvField(texts.description) + ',' +
           csvField(texts.generator) + std::string(kLineEnd);
}

} // namespace

std::string csvField(std::string_view text) {
    // Text with no comma, quote, CR or LF is written unchanged; otherwise each quote is doubled
    // and the whole is wrapped in quotes, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

ViewerResult writeSelCsv(platform::DosFile& file, const DecodeContext& context,
                         const SelModel& model) {
    if (!file.write(std::string(kCsvHeader) + std::string(kLineEnd)))
        return ViewerResult::kFileWriteFailed;
    for (const ReadRecord& record : model.records) {
        // A record with row 0 was left out of the table, so it gets no CSV line.
        if (record.row != 0 && !file.write(csvRow(context, record)))
            return ViewerResult::kFileWriteFailed;
    }
    return ViewerResult::kOk;
}

} // namespace vantrel
