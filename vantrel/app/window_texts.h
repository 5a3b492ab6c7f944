#pragma once

#include "bmc/sel_commands.h"
#include "resources/ui_text.h"
#include "sel/event_decoder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// The event table's column header: UI strings 128 to 132, each cut or
// padded to its column width, joined by the separator character.
std::u16string columnHeader(const UiText& ui,
                            const std::array<std::int32_t, kDecodedColumns>& widths);

// The lines of the SEL information box: the nearly-full warning (UI string
// 56 and a blank line) when less than 16 bytes are free, then version,
// entries, last addition, last erase and free space behind their labels
// (UI strings 51 to 55, left-justified to the longest).
std::vector<std::u16string> selInfoLines(const UiText& ui, const sel_commands::SelInfo& info);

// The About box: the title line, the BMC's IPMI version (UI string 595; 1.50
// for version 1.5, 2.00 for 2.0, 0.00 when unknown), a blank line and the
// second title line.
std::vector<std::u16string> aboutLines(const UiText& ui, std::uint8_t ipmiVersion);

} // namespace vantrel
