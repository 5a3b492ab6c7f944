/*
 * Copies three UI strings over the defaults of a ToolkitTexts; any string the file lacks keeps its
 * default.
 */
#include "app/toolkit_texts.h"

namespace vantrel {
namespace {

constexpr std::uint32_t kCancelButton = 72;
constexpr std::uint32_t kOkButton = 73;
constexpr std::uint32_t kWaitText = 74;

void replace(const UiText& ui, std::uint32_t number, std::string& text) {
    const std::u16string_view found = ui.text(number);
    // An empty string counts as missing.
    if (!found.empty())
        text = narrowText(found);
}

} // namespace

screen::ToolkitTexts toolkitTextsFrom(const UiText& ui) {
    screen::ToolkitTexts texts;
    replace(ui, kOkButton, texts.okButton);
    replace(ui, kCancelButton, texts.cancelButton);
    replace(ui, kWaitText, texts.waitText);
    return texts;
}

} // namespace vantrel
