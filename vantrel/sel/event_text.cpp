/*
 * Fills column texts from UI strings: append cuts each addition to the room left under
 * kColumnTextMax, and both lookups write a table hit through the name format.
 */
#include "sel/event_text.h"

#include "sel/event_decoder.h"

namespace vantrel {

void EventText::append(std::u16string_view text) {
    // With 250 characters held and a limit of 255, 10 offered leave room for 5, so only the first
    // 5 are kept.
    const std::size_t room = kColumnTextMax - std::min(text_.size(), kColumnTextMax);
    text_.append(text.substr(0, std::min(room, text.size())));
}

std::u16string nameOf(const UiText& ui, std::uint32_t number) {
    return ui.format(ui::kName, {ui.text(number)});
}

bool lookupInto(const UiText& ui, RangeTable table, std::uint16_t key, EventText& text) {
    const auto string = rangeLookup(table, key);
    if (string)
        text.set(nameOf(ui, *string));
    return string.has_value();
}

bool lookupAppend(const UiText& ui, RangeTable table, std::uint16_t key, EventText& text) {
    const auto string = rangeLookup(table, key);
    if (string)
        text.append(nameOf(ui, *string));
    return string.has_value();
}

} // namespace vantrel
