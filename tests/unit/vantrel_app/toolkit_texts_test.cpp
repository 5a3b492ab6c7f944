/*
 * Checks toolkitTextsFrom, which takes the screen toolkit's OK, Cancel and wait texts from UI
 * strings 73, 72 and 74, and keeps ToolkitTexts' own default for each string the file lacks.
 */
#include "../vantrel_sel/shipped_strings.h"
#include "app/toolkit_texts.h"

namespace vantrel::test {
namespace {

TEST(ToolkitTexts, ComeFromTheStringFileWithoutAScreen) {
    ShippedStrings strings;
    const screen::ToolkitTexts texts = toolkitTextsFrom(strings.ui);
    EXPECT_EQ(texts.okButton, narrow(strings.ui.text(73)));
    EXPECT_EQ(texts.cancelButton, narrow(strings.ui.text(72)));
    EXPECT_EQ(texts.waitText, narrow(strings.ui.text(74)));
    // Without this check the test could pass on defaults alone, so the shipped OK text must differ
    // from the toolkit's default.
    EXPECT_NE(texts.okButton, screen::ToolkitTexts{}.okButton);
}

TEST(ToolkitTexts, AMissingStringKeepsTheToolkitsOwnText) {
    StringFile empty; // nothing loaded: every UI string is missing
    const UiText ui(empty);
    const screen::ToolkitTexts texts = toolkitTextsFrom(ui);
    EXPECT_EQ(texts.okButton, screen::ToolkitTexts{}.okButton);
    EXPECT_EQ(texts.cancelButton, screen::ToolkitTexts{}.cancelButton);
    EXPECT_EQ(texts.waitText, screen::ToolkitTexts{}.waitText);
}

} // namespace
} // namespace vantrel::test
