#include "memory_dos.h"
#include "resources/language_path.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

TEST(LanguageFilePath, CurrentDirectoryFirstThenBesideTheProgram) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* programDir;
        const char* expected;
    };
    const Case cases[] = {
        {"here", {"vivurir.str", "C:\\BIN\\vivurir.str"}, "C:\\BIN", "vivurir.str"},
        {"beside the program", {"C:\\BIN\\vivurir.str"}, "C:\\BIN", "C:\\BIN\\vivurir.str"},
        {"program dir with backslash",
         {"C:\\BIN\\vivurir.str"},
         "C:\\BIN\\",
         "C:\\BIN\\vivurir.str"},
        {"nowhere", {}, "C:\\BIN", "vivurir.str"},
        {"no program dir", {"C:\\BIN\\vivurir.str"}, "", "vivurir.str"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDos dos;
        for (const auto& file : c.files)
            dos.files[file] = Bytes{1};
        EXPECT_EQ(languageFilePath(dos, "vivurir.str", c.programDir), c.expected);
    }
}

} // namespace
} // namespace vantrel::test
