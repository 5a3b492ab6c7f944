/*
 * Builds the text lines of the main window from numbered UI strings: the event table's column
 * header, the lines of the SEL information box and the About box. Each function reads its strings
 * from the given UiText and formats the numbers and time stamps it holds. fitted() cuts or pads
 * texts to a fixed width, so header columns and info labels line up.
 */
#include "app/window_texts.h"

#include "bmc/bmc_message.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr std::uint32_t kFirstHeading = 128;
constexpr std::uint32_t kNearlyFull = 56;
constexpr std::uint32_t kFirstLabel = 51; // 51 to 55
constexpr std::uint32_t kTitle = 0;
constexpr std::uint32_t kSubtitle = 1;
constexpr std::uint32_t kIpmiVersion = 595;
constexpr std::uint16_t kNearlyFullBytes = 16;

// Cuts the text or pads it with spaces to exactly `width`: "Time" at width 6 gives "Time  ",
// "Timestamp" at width 4 gives "Time", and width 0 gives an empty string.
std::u16string fitted(std::u16string_view text, std::size_t width) {
    std::u16string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, u' ');
    return out;
}

} // namespace

std::u16string columnHeader(const UiText& ui,
                            const std::array<std::int32_t, kDecodedColumns>& widths) {
    std::u16string header;
    for (int i = 0; i < kDecodedColumns; ++i) {
        if (i > 0)
            header.push_back(kColumnSeparator);
        // A negative width is clamped to 0, which leaves only the separators around that column.
        header += fitted(ui.text(kFirstHeading + static_cast<std::uint32_t>(i)),
                         static_cast<std::size_t>(std::max(widths[i], 0)));
    }
    return header;
}

std::vector<std::u16string> selInfoLines(const UiText& ui, const sel_commands::SelInfo& info) {
    std::size_t width = 0;
    // The label width is the length of the longest of the five labels, so every " : " falls in the
    // same column.
    for (std::uint32_t n = kFirstLabel; n < kFirstLabel + 5; ++n)
        width = std::max(width, ui.text(n).size());
    const auto label = [&](std::uint32_t n) { return fitted(ui.text(n), width) + u" : "; };
    std::vector<std::u16string> lines;
    // With kNearlyFullBytes at 16, 15 free bytes add the warning and a blank line above the
    // values, while 16 free bytes add nothing.
    if (info.freeBytes < kNearlyFullBytes) {
        lines.emplace_back(ui.text(kNearlyFull));
        lines.emplace_back();
    }
    // The low nibble is printed first and the high nibble second, so a version byte of 0x51 prints
    // as "1.5".
    lines.push_back(label(kFirstLabel) + formatUi(u"%d.%d", {std::int64_t{info.version & 0x0F},
                                                             std::int64_t{info.version >> 4}}));
    lines.push_back(label(kFirstLabel + 1) + formatUi(u"%d", {std::int64_t{info.entries}}));
    lines.push_back(label(kFirstLabel + 2) + formatTimeStamp(ui, info.additionTime));
    lines.push_back(label(kFirstLabel + 3) + formatTimeStamp(ui, info.eraseTime));
    lines.push_back(label(kFirstLabel + 4) + formatUi(u"%d", {std::int64_t{info.freeBytes}}));
    return lines;
}

std::vector<std::u16string> aboutLines(const UiText& ui, std::uint8_t ipmiVersion) {
    // For version 1.5 the string gets {1, 50}, and for any unknown value it gets {0, 0}.
    const std::int64_t major = ipmiVersion == kIpmiVersion15   ? 1
                               : ipmiVersion == kIpmiVersion20 ? 2
                                                               : 0;
    const std::int64_t minor = ipmiVersion == kIpmiVersion15 ? 50 : 0;
    return {std::u16string(ui.text(kTitle)),
            ui.format(kIpmiVersion, {major, minor}),
            {},
            std::u16string(ui.text(kSubtitle))};
}

} // namespace vantrel
