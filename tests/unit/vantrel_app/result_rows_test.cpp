#include "../vantrel_lang/memory_dos.h"
#include "resources/string_file.h"
#include "resources/ui_format.h"
#include "sel/viewer_result.h"

#include <gtest/gtest.h>
#include <string>

namespace vantrel::test {
namespace {

// What each kind of filling puts into a message, as uiConversions names it.
std::string conversionsOf(MessageFill fill) {
    switch (fill) {
    case MessageFill::kNothing:
        return "";
    case MessageFill::kFileName:
    case MessageFill::kHelpFileName:
    case MessageFill::kOptionAsTyped:
        return "s";
    case MessageFill::kCode:
    case MessageFill::kLineLimit:
        return "d";
    case MessageFill::kRevisions:
    case MessageFill::kTypes:
        return "dd";
    case MessageFill::kBoth:
        return "dddd";
    }
    return "?";
}

class ResultRows : public ::testing::TestWithParam<const char*> {};

// A row naming the wrong UI string, or filling it with the wrong values,
// shows the formatter's fallback instead of its message.
TEST_P(ResultRows, EachMessageTakesWhatItsRowFillsIn) {
    MemoryDos dos;
    StringFile file;
    dos.files[GetParam()] = readHostFile(std::string(LANG_BIN_DIR) + "/" + GetParam());
    ASSERT_EQ(file.load(dos, GetParam()), StringFileStatus::kOk);
    for (const ResultRow& row : kViewerResults) {
        SCOPED_TRACE(row.code);
        const auto text = file.uiString(row.message);
        ASSERT_TRUE(text.has_value());
        EXPECT_FALSE(text->empty());
        EXPECT_EQ(uiConversions(*text), conversionsOf(row.fill)) << narrowText(*text);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ResultRows, ::testing::Values("vivurir.str", "vivurde.str"));

} // namespace
} // namespace vantrel::test
