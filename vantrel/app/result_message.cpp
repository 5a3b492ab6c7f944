/*
 * Turns a viewer result code into its UI message and its process exit status, both found by code
 * in kViewerResults; a code without a row falls back to kOtherCodeMessage and kOtherExitCode.
 */
#include "app/result_message.h"

#include "sel/viewer_result.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr std::int64_t kLineLimit = 256;

// The row of a result code; none for a code the viewer does not give.
const ResultRow* rowOf(std::int32_t result) {
    // Linear search; if two rows share a code, the first one wins.
    const auto found = std::find_if(kViewerResults.begin(), kViewerResults.end(),
                                    [&](const ResultRow& row) { return row.code == result; });
    return found == kViewerResults.end() ? nullptr : &*found;
}

std::u16string wide(std::string_view text) {
    return widenText(text);
}

} // namespace

std::u16string resultMessage(const UiText& ui, std::int32_t result, const ResultDetails& d) {
    const ResultRow* row = rowOf(result);
    // A code without a row is shown by its number: for example, -99 fills kOtherCodeMessage with
    // -99.
    const MessageFill fill = row ? row->fill : MessageFill::kCode;
    const std::uint32_t message = row ? row->message : kOtherCodeMessage;
    // The byte-sized fields are widened here so that every format argument is an int64.
    const std::int64_t revisions = d.unsupportedRevisions, lastRev = d.lastEvmRev;
    const std::int64_t types = d.unknownTypes, lastType = d.lastRecordType;
    switch (fill) {
    case MessageFill::kCode:
        return ui.format(message, {std::int64_t{result}});
    case MessageFill::kNothing:
        return ui.format(message, {});
    case MessageFill::kFileName:
        return ui.format(message, {wide(d.fileName)});
    case MessageFill::kHelpFileName:
        return ui.format(message, {wide(d.helpFileName)});
    case MessageFill::kOptionAsTyped:
        return ui.format(message, {wide(d.unknownOption)});
    case MessageFill::kLineLimit:
        return ui.format(message, {kLineLimit});
    case MessageFill::kRevisions:
        return ui.format(message, {revisions, lastRev});
    case MessageFill::kTypes:
        return ui.format(message, {types, lastType});
    case MessageFill::kBoth:
        return ui.format(message, {revisions, lastRev, types, lastType});
    }
    // Reached only for a fill value that no case names; the message is then empty.
    return {};
}

int exitCodeFor(std::int32_t result) {
    const ResultRow* row = rowOf(result);
    return row ? row->exitCode : kOtherExitCode;
}

} // namespace vantrel
