/*
 * Checks resultMessage, which turns a result code and its ResultDetails into the UI text for the
 * user, and exitCodeFor, which maps the same codes to process exit codes. Positive codes report an
 * empty log or skipped records, negative ones failures, and a code without its own text comes out
 * as "Error code N.".
 */
#include "../vantrel_sel/shipped_strings.h"
#include "app/result_message.h"

namespace vantrel::test {
namespace {

TEST(ResultMessage, EachCodeWithWhatItReports) {
    ShippedStrings strings;
    // One set of details serves every code, and each message reads only the fields it needs: code
    // 3 uses the revision count 2 and last revision 05h, code 4 the type count 7 and last type
    // 10h, and code 5 joins both texts with a newline.
    const ResultDetails details{.unsupportedRevisions = 2,
                                .lastEvmRev = 0x05,
                                .unknownTypes = 7,
                                .lastRecordType = 0x10,
                                .fileName = "EVENTS.TXT",
                                .helpFileName = "vivurir.hlp",
                                .unknownOption = "/X"};
    const struct {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {2, "The System Event Log is empty."},
        {3,
         "2 records with an unsupported event message revision were skipped\n(last revision 05h)."},
        {4, "7 records of an unknown record type were skipped\n(last type 10h)."},
        {5, "2 records with an unsupported event message revision were skipped\n(last revision "
            "05h).\n7 records of an unknown record type were skipped\n(last type 10h)."},
        {-4, "The help file 'vivurir.hlp' could not be read."},
        {-11, "The file 'EVENTS.TXT' could not be opened or created."},
        {-14, "The lines of the file are too long (the limit is below 256 characters)."},
        {-18, "The SEL information could not be read from the BMC."},
        {-20, "The System Event Log could not be cleared."},
        {-21, "The System Event Log could not be read from the BMC."},
        {-27, "Unknown option: /X"},
        {-25, "Error code -25."},
        {-7, "Error code -7."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(narrow(resultMessage(strings.ui, c.code, details)), c.text);
    }
}

TEST(ResultMessage, ExitCodes) {
    // Result and expected exit code. Several results share one exit code: -11 and -17 both give 4.
    // Result 2 gets exit 2, while results 1, 3, 4 and 5 give 8, as do -3, -25 and -18.
    const std::pair<std::int32_t, int> cases[] = {
        {0, 0},   {-20, 1}, {2, 2},  {-21, 3}, {-11, 4}, {-17, 4}, {-26, 5},
        {-27, 5}, {-1, 6},  {-2, 6}, {-7, 7},  {-6, 7},  {-5, 7},  {1, 8},
        {3, 8},   {4, 8},   {5, 8},  {-3, 8},  {-25, 8}, {-18, 8},
    };
    for (const auto& [result, exit] : cases) {
        SCOPED_TRACE(result);
        EXPECT_EQ(exitCodeFor(result), exit);
    }
}

} // namespace
} // namespace vantrel::test
