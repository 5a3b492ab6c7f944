#include "core/json_output.h"

#include <string_view>

namespace pellam {

void writeJsonLine(RunContext& run, const nlohmann::ordered_json& value) {
    if (run.json == nullptr)
        return;
    // Texts that are not UTF-8 (a device's 8-bit bytes) are written with
    // U+FFFD in their place: the output stays valid JSON.
    run.json->write(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                    "\n");
    run.json->flush();
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

nlohmann::ordered_json errorJson(ErrorCode code) {
    const auto text = messageText(code);
    return {{"code", static_cast<int>(code)},
            {"message", text ? std::string(*text) : std::string()}};
}

} // namespace pellam
