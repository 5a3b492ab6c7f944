/*
 * Checks the text builders for the viewer's windows: the column header cut to given widths, the
 * SEL information lines built from a SelInfo, and the About lines carrying the BMC's IPMI version.
 */
#include "../vantrel_sel/shipped_strings.h"
#include "app/window_texts.h"

namespace vantrel::test {
namespace {

// Narrows each line so whole windows can be compared as 8-bit strings.
std::vector<std::string> narrowAll(const std::vector<std::u16string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(narrow(line));
    return out;
}

TEST(WindowTexts, ColumnHeaderInTheRowLayout) {
    ShippedStrings strings;
    // Each heading is cut to its width, so the fifth, with width 5, shows only "Gener".
    std::u16string header = columnHeader(strings.ui, {3, 10, 6, 17, 5});
    for (auto& c : header)
        if (c == kColumnSeparator)
            c = u'|';
    EXPECT_EQ(narrow(header), "Num|Time Stamp|Sensor|Event Description|Gener");
}

TEST(WindowTexts, SelInformationLines) {
    ShippedStrings strings;
    sel_commands::SelInfo info;
    // Version byte 51h reads as 1.5, low nibble first. Erase time FFFFFFFFh is shown as "Not
    // specified".
    info.version = 0x51;
    info.entries = 50;
    info.freeBytes = 7392;
    info.additionTime = 0x41D5E800;
    info.eraseTime = 0xFFFFFFFF;
    EXPECT_EQ(narrowAll(selInfoLines(strings.ui, info)),
              (std::vector<std::string>{"SEL Version        : 1.5", "Entries            : 50",
                                        "Last Addition      : 01/01/2005 00:00:00",
                                        "Last Erase         : Not specified",
                                        "Free Space (Bytes) : 7392"}));
    // At 15 free bytes a nearly-full warning and a blank line come before the five lines, seven in
    // all.
    info.freeBytes = 15;
    const auto full = narrowAll(selInfoLines(strings.ui, info));
    ASSERT_EQ(full.size(), 7u);
    EXPECT_EQ(full[0], "The System Event Log is nearly full.");
    EXPECT_EQ(full[1], "");
    EXPECT_EQ(full[6], "Free Space (Bytes) : 15");
}

TEST(WindowTexts, AboutShowsTheIpmiVersion) {
    ShippedStrings strings;
    const std::pair<std::uint8_t, const char*> cases[] = {
        {1, "BMC IPMI Version 1.50"}, {2, "BMC IPMI Version 2.00"}, {0, "BMC IPMI Version 0.00"}};
    for (const auto& [version, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(narrowAll(aboutLines(strings.ui, version)),
                  (std::vector<std::string>{"Vantrel Ver 1.1", text, "",
                                            "System Event Log viewer for IPMI servers"}));
    }
}

} // namespace
} // namespace vantrel::test
