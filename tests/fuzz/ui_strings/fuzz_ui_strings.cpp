#include "resources/string_file.h"
#include "resources/ui_format.h"
#include "sel/event_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Any string file text used as a format or a scan pattern, and any record
// decoded: no crash, and a format that takes other values than given never
// reaches printf (formatUiChecked says so and shows the fallback text).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u16string format = vantrel::widenText(text);
    const std::u16string name = u"name";
    const std::vector<std::vector<vantrel::UiArg>> argSets = {
        {},
        {std::int64_t{-1}},
        {std::u16string_view(name)},
        {std::u16string_view(name), std::int64_t{2}, std::int64_t{3}},
        {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5},
         std::int64_t{6}},
    };
    for (const auto& args : argSets) {
        std::u16string out;
        const bool matched = vantrel::formatUiChecked(format, args, out);
        if (!matched && out != vantrel::uiFallbackText(args))
            std::abort();
    }
    std::vector<vantrel::UiScanned> values;
    for (const char* kinds : {"d", "s", "dd"})
        if (vantrel::scanUi(text, text, kinds, values) > 2)
            std::abort();

    if (size >= vantrel::kSelRecordSize) {
        vantrel::SelRecordBytes record{};
        std::copy(data, data + record.size(), record.begin());
        vantrel::StringFile none;
        const vantrel::UiText ui(none);
        const vantrel::SmbiosNames names;
        const vantrel::DecodeContext context{ui, names};
        const std::array<std::int32_t, vantrel::kDecodedColumns> widths{4, 19, 50, 146, 27};
        const auto row = vantrel::renderDecodedRow(context, record, 1, widths);
        if (row.line.size() != 246 + 5)
            std::abort();
        vantrel::renderRawRow(ui, record);
    }
    return 0;
}
