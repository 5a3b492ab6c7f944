/*
 * Formats one field of the FRU display and writes it through the console. The C1h marker prints as
 * the end of the fields. A stored length above the field's maximum prints ILLEGAL STRING and
 * reports kReadingStringLength. Any other field prints its label padded to 17 columns and its
 * decoded value.
 */
#include "fru/field_line.h"

#include "console/lib_funct.h"
#include "core/text_format.h"
#include "fru/field_codec.h"

#include <algorithm>
#include <string>

namespace pellam {

ErrorCode printFieldLine(LibFunct& console, std::string_view label, std::size_t maxLength,
                         std::uint8_t typeLength, std::span<const std::uint8_t> data) {
    if (typeLength == kEndOfFields) {
        console.say("END OF FIELDS CODE\n");
        return ErrorCode::kSuccess;
    }
    const std::string name(label);
    const std::size_t length = lengthOf(typeLength);
    if (length > maxLength) {
        console.say(formatText("  %-17s(ASCII)       = ILLEGAL STRING\n", name.c_str()));
        return console.run().errors.report(ErrorCode::kReadingStringLength);
    }
    const auto type = typeOf(typeLength);
    // The data is cut to the type/length byte's count, or to what the span holds if that is
    // shorter.
    const std::string line = formatText("  %-17s ", name.c_str()) +
                             fieldDisplayText(type, data.first(std::min(length, data.size())));
    console.say(line);
    return ErrorCode::kSuccess;
}

} // namespace pellam
