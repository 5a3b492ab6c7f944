#pragma once

#include "resources/ui_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// What some result messages are filled with.
struct ResultDetails {
    std::int32_t unsupportedRevisions = 0;
    std::uint8_t lastEvmRev = 0;
    std::int32_t unknownTypes = 0;
    std::uint8_t lastRecordType = 0;
    std::string_view fileName;      // the current file name
    std::string_view helpFileName;  // -4
    std::string_view unknownOption; // -27, as typed
};

// The message of a result code: the UI string of its row in kViewerResults
// filled with what the code reports; a code without a message of its own, or
// without a row, gives UI string 76 with the code as a signed decimal number.
std::u16string resultMessage(const UiText& ui, std::int32_t result, const ResultDetails& details);

// The process exit status for the final result of a run: its row's, 8 for a
// code without a row.
int exitCodeFor(std::int32_t result);

} // namespace vantrel
