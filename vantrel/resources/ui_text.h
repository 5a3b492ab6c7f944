#pragma once

#include "resources/string_file.h"
#include "resources/ui_format.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantrel {

// The UI strings of the loaded string file, with every placeholder filled
// through the checked formatter.
class UiText {
  public:
    explicit UiText(const StringFile& file) : file_(file) {}

    // The text of UI string `number`; empty when the file has none.
    std::u16string_view text(std::uint32_t number) const {
        return file_.uiString(number).value_or(std::u16string_view{});
    }
    // UI string `number` filled with `args`; the fallback text when its
    // placeholders do not fit the values.
    std::u16string format(std::uint32_t number, std::initializer_list<UiArg> args) const {
        return formatUi(text(number), args);
    }

  private:
    const StringFile& file_;
};

} // namespace vantrel
