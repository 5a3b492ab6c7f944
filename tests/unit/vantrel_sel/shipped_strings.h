#pragma once

#include "../vantrel_lang/memory_dos.h"
#include "resources/string_file.h"
#include "resources/ui_text.h"
#include "sel/event_decoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::test {

// The English string file the build made, loaded once per test.
struct ShippedStrings {
    ShippedStrings() {
        dos.files["vivurir.str"] = readHostFile(std::string(LANG_BIN_DIR) + "/vivurir.str");
        EXPECT_EQ(file.load(dos, "vivurir.str"), StringFileStatus::kOk);
    }
    MemoryDos dos;
    StringFile file;
    UiText ui{file};
};

// Memory devices and processors as a board's SMBIOS table would name them.
inline SmbiosNames fixedNames(std::vector<std::string> memory, std::vector<std::string> cpus) {
    auto pick = [](std::vector<std::string> names) {
        return [names](int index, std::string& name) {
            if (index < 0 || static_cast<std::size_t>(index) >= names.size())
                return false;
            name = names[static_cast<std::size_t>(index)];
            return true;
        };
    };
    return SmbiosNames{pick(std::move(memory)), pick(std::move(cpus))};
}

inline std::string narrow(std::u16string_view text) {
    return narrowText(text);
}

} // namespace vantrel::test
