/*
 * Turns text into a hexadecimal word, reporting bad text and giving 0.
 */
#include "console/lib_funct.h"
#include "input/hex_parse.h"

namespace pellam {

std::uint16_t LibFunct::hexWord(std::string_view text) {
    const auto value = parseHexWord(text);
    if (!value) {
        run_.report(ErrorCode::kInvalidHexLength);
        return 0;
    }
    return *value;
}

} // namespace pellam
