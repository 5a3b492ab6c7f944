/*
 * Checks PrgError, which prints an "Error, " or "Warning, " line for an ErrorCode, fills number
 * and text placeholders and returns the code. For quiet codes and codes without a message it
 * returns kAlreadyReported instead. Free functions around the codes are covered too: messageText,
 * isQuietCode, exitCodeFor, processExitCode and fromNumber for raw numbers. listAll prints the
 * whole table. With one sink every line goes there; with two, error lines go to the second only
 * after the first is flushed, while the listing stays on the first.
 */
#include "core/output_sink.h"
#include "core/prg_error.h"

#include <gtest/gtest.h>
#include <string>

namespace pellam {
namespace {

class PrgErrorTest : public ::testing::Test {
  protected:
    // Records the written text; take() returns and clears it, so each case compares only its own
    // line.
    StringSink out;
    PrgError errors{out};
};

struct MessageCase {
    int code;
    const char* line;
};

TEST_F(PrgErrorTest, PrintsTheMessageOfEachCodeAfterTheErrorPrefix) {
    const MessageCase cases[] = {
        {2, "Error, unsuccessful write of FRU File Area to FRU memory.\n"},
        {5, "Error, environment variable not found\n"},
        {15, "Error, invalid number of bytes used to indicate hex number\n"},
        {16, "Error, invalid string entered. You must enter a valid ASCII string\n"},
        {31, "Error, in verifying the written string\n"},
        {33, "Error, expected FRU file name\n"},
        {35, "Error, invalid command line parameter(s)\n"},
        {45, "Error, invalid flash data length\n"},
        {47, "Error, selected area not present\n"},
        {50, "Error, Automatic-Orvik is not available\n"},
        {54, "Error, failed to clear the SDR Repository.\n"},
        {56, "Error, argument follows a command in the configuration file when it should not\n"},
        {59, "Error, incorrectly formatted input '@' string\n"},
        {67, "Error, invalid BMC address found, the BMC address should be IMBDEVICE FF 20\n"},
        {108, "Error, parsing configuration line \n"},
        {111, "Error, only up to nine MENU commands may precede the MENUPROMPT command\n"},
        {113, "Error, DATA READY timeout.\n"},
        {114, "Error, could not detect BMC through ISA/SMBUS driver\n"},
        {135, "Error, BMC flash operation failed\n"},
        {138, "Error, INT15 (DA92h) Call not supported for CPU Config Info\n"},
        {139, "Error, \"Get SM BIOS Information\" request failed\n"},
        {142, "Error, writing to SM BIOS space\n"},
        {144, "Error, verification of one or more FRU Area(s) failed.\n"},
        {154, "Error, file and EEPROM header areas must be identical, but are different\n"},
        {175, "Error, There are more MULTIREC Records in the FRU File than in the FRU Memory.\n"},
        {177, "Error, padded Board Area in FRU area on this server must be all zeros\n"},
        {196, "Error, expected _FRU or _SDR or _ACCESSTABLE or _PEFTABLE tag\n"},
        {198, "Error, expected a left parenthesis '('\n"},
        {205, "Error, _START_ADDR should be first entry in FRU header info.\n"},
        {238, "Error, no arguments permitted after the Manufacturing Date & Time field\n"},
        {250, "Error, Could not exit FW transfer mode\n"},
        {252, "Error, failed to open CFG.TMP file\n"},
        {258, "Error, failed to open the default master input file: MASTER.CFG\n"},
        {261, "Error, failed to open the specified input file\n"},
        {267, "Error, an invalid character was found on line\n"},
        {269, "Error, invalid file size.  FRU, SDR and CFG files must be less than 300 KBytes\n"},
        {271, "Error, failed when writing to temporary file\n"},
        {272, "Error, PEF write failure\n"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.code);
        // report gives back the very code it printed.
        EXPECT_EQ(errors.report(fromNumber(c.code)), fromNumber(c.code));
        EXPECT_EQ(out.take(), c.line);
    }
}

TEST_F(PrgErrorTest, NumberAndTextArgumentsFillTheirPlaceholders) {
    struct Case {
        int code;
        std::uint32_t number;
        const char* text;
        const char* line;
    };
    // The number fills number placeholders in decimal, 40000 included, and the text fills text
    // placeholders as given.
    const Case cases[] = {
        {70, 12, nullptr, "Error, invalid command found in the configuration file on line 12\n"},
        {71, 3, nullptr, "Error, invalid comment in configuration file on line 3\n"},
        {159, 2, nullptr,
         "Error, MultiRecord Area 2 defined in the file and in memory are different.\n"},
        {161, 1, nullptr, "Error, FRU EEPROM MultiRecord Area 1 checksum is invalid.\n"},
        {162, 4, nullptr, "Error, MultiRecord Area 4 in FRU File (or Memory) is invalid.\n"},
        {232, 7, nullptr, "Error, invalid Sensor Data Record found, number 7\n"},
        {234, 40000, nullptr, "Error, invalid PEF Record found, number 40000\n"},
        {268, 5, nullptr, "Error, an invalid character was found on line 5\n"},
        {270, 300, nullptr,
         "Error, line 300 is too long.  Lines lengths must be 255 characters or less\n"},
        {239, 9, "1.5", "Error, this program only supports file format version 1.5\n"},
        {240, 0, "51", "Error, this program only supports SDR format version 51\n"},
        {241, 0, "1.00", "Error, this program only supports SDR format version 1.00 or higher.\n"},
        // Messages without placeholders ignore both values.
        {12, 99, "x", "Error, invalid field\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A null text becomes nullopt rather than an empty string.
        const auto text = c.text ? std::optional<std::string_view>(c.text) : std::nullopt;
        EXPECT_EQ(errors.report(fromNumber(c.code), false, c.number, text), fromNumber(c.code));
        EXPECT_EQ(out.take(), c.line);
    }
}

TEST_F(PrgErrorTest, WarningsUseTheirOwnPrefix) {
    EXPECT_EQ(errors.report(ErrorCode::kInvalidStringEntered, true),
              ErrorCode::kInvalidStringEntered);
    EXPECT_EQ(out.take(), "Warning, invalid string entered. You must enter a valid ASCII string\n");
    EXPECT_EQ(errors.warn(ErrorCode::kOddBcdLength), ErrorCode::kOddBcdLength);
    EXPECT_EQ(out.take(), "Warning, odd BCD length entered, so a zero was pre-appended\n");
}

TEST_F(PrgErrorTest, QuietCodesPrintNothing) {
    // kSuccess is returned as it is and prints nothing.
    EXPECT_EQ(errors.report(ErrorCode::kSuccess), ErrorCode::kSuccess);
    // Each quiet code is the last number of an exit-code group in the ExitCodes table below.
    for (const int code : {1, 32, 46, 55, 112, 137, 143, 176, 251, 273, 274}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(isQuietCode(fromNumber(code)));
        // A quiet code gives kAlreadyReported and prints nothing, even as a warning with both
        // arguments.
        EXPECT_EQ(errors.report(fromNumber(code), true, 5, "x"), ErrorCode::kAlreadyReported);
    }
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(isQuietCode(ErrorCode::kInvalidCommandLine));
}

TEST_F(PrgErrorTest, CodesWithoutMessagePrintThePrefixAloneAndGive274) {
    // Negative numbers, numbers past the table and 136 inside it have no message; the prefix is
    // printed alone with its newline.
    for (const int code : {136, 275, 1000, -1, -274}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(errors.report(fromNumber(code)), ErrorCode::kAlreadyReported);
        EXPECT_EQ(out.take(), "Error, \n");
    }
    // A warning without a message prints its prefix alone in the same way.
    EXPECT_EQ(errors.report(ErrorCode::kPasswordRejected, true), ErrorCode::kAlreadyReported);
    EXPECT_EQ(out.take(), "Warning, \n");
}

TEST_F(PrgErrorTest, EveryLineIsFlushed) {
    errors.report(ErrorCode::kBmcNotDetected);
    errors.report(ErrorCode::kPasswordRejected);
    // Each report flushes once, so its line is out before the next step.
    EXPECT_EQ(out.flushes(), 2);
}

TEST(ErrorMessages, OnlyNumbersTwoTo272HaveTexts) {
    // Texts are kept without prefix or newline; success codes, kPasswordRejected, kFileGroupEnd
    // and 275 have none.
    EXPECT_FALSE(messageText(ErrorCode::kSuccess));
    EXPECT_FALSE(messageText(ErrorCode::kQuietSuccess));
    EXPECT_FALSE(messageText(ErrorCode::kPasswordRejected));
    EXPECT_FALSE(messageText(ErrorCode::kFileGroupEnd));
    EXPECT_FALSE(messageText(fromNumber(275)));
    EXPECT_EQ(messageText(ErrorCode::kFruAreaWriteFailed),
              "unsuccessful write of FRU File Area to FRU memory.");
    EXPECT_EQ(messageText(ErrorCode::kPefWriteFailed), "PEF write failure");
}

TEST(ExitCodes, FollowTheCodeGroups) {
    struct Case {
        int code;
        int exit;
    };
    // Groups end at 1, 32, 46, 55, 112, 137, 143, 176, 251 and 273; 274, anything above it and
    // negative numbers give 10.
    const Case cases[] = {
        {0, 0},   {1, 0},   {2, 1},   {31, 1},  {32, 1},   {33, 2},   {46, 2},  {47, 3},  {55, 3},
        {56, 4},  {112, 4}, {113, 5}, {136, 5}, {137, 5},  {138, 6},  {143, 6}, {144, 7}, {176, 7},
        {177, 8}, {251, 8}, {252, 9}, {273, 9}, {274, 10}, {600, 10}, {-3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(exitCodeFor(fromNumber(c.code)), c.exit);
    }
}

TEST(ExitCodes, ANonzeroOverrideWins) {
    // A nonzero override is returned even for success; with 0, the code's own exit code is used, 2
    // for kInvalidCommandLine.
    EXPECT_EQ(processExitCode(ErrorCode::kSuccess, 7), 7);
    EXPECT_EQ(processExitCode(ErrorCode::kAlreadyReported, 3), 3);
    EXPECT_EQ(processExitCode(ErrorCode::kInvalidCommandLine, 0), 2);
}

TEST_F(PrgErrorTest, ErrorListShowsEveryNumberWithItsReport) {
    // listAll prints numbers 1 to 272 in uppercase hex, at least two digits, each followed by a
    // dot and two spaces, and returns kFileGroupEnd.
    EXPECT_EQ(errors.listAll(), ErrorCode::kFileGroupEnd);
    const std::string& text = out.text();
    // Quiet numbers print their number only, so the next one follows on the
    // same line.
    EXPECT_EQ(
        text.rfind("01.  02.  Error, unsuccessful write of FRU File Area to FRU memory.\n", 0), 0u);
    EXPECT_NE(text.find("\n1F.  Error, in verifying the written string\n"
                        "20.  21.  Error, expected FRU file name\n"),
              std::string::npos);
    // 136 (88h) prints the bare prefix, and 137 (89h) is quiet, so 138's message follows on its
    // line.
    EXPECT_NE(text.find("\n88.  Error, \n89.  "), std::string::npos);
    // Placeholders stay unfilled in the listing: a text placeholder prints nothing and a number
    // one prints 0, as 270 (10Eh) shows.
    EXPECT_NE(text.find("\nEF.  Error, this program only supports file format version \n"),
              std::string::npos);
    EXPECT_NE(text.find("\n10E.  Error, line 0 is too long."), std::string::npos);
    const std::string ending = "\n110.  Error, PEF write failure\n";
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    // 262 messages and the prefix-only line of 136.
    std::size_t lines = 0;
    // Counts the Error prefixes, searching on from one past each match so none is counted twice.
    for (auto at = text.find("Error, "); at != std::string::npos; at = text.find("Error, ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 263u);
}

// Both streams of one run into one record, as a terminal or "2>&1" shows them.
class SharedSink final : public OutputSink {
  public:
    // Holds the shared record by reference, so the record must outlive both sinks.
    SharedSink(std::string& record, std::string tag) : record_(record), tag_(std::move(tag)) {}
    // Text waits for flush, so the record shows lines in the order the sinks are flushed, not the
    // order they were written.
    void write(std::string_view text) override { pending_ += text; }
    void flush() override {
        // An empty flush adds no tag.
        if (!pending_.empty())
            record_ += tag_ + pending_;
        pending_.clear();
    }
    bool terminal() const override { return false; }

  private:
    std::string& record_;
    std::string tag_;
    std::string pending_;
};

TEST(PrgErrorStreams, ErrorLinesGoToTheErrorSinkAfterTheOutputBeforeThem) {
    std::string record;
    SharedSink out(record, "out:");
    SharedSink err(record, "err:");
    // The first sink takes standard output and the second takes error and warning lines.
    PrgError errors(out, err);
    out.write("Loading Board Area\n");
    EXPECT_EQ(errors.report(ErrorCode::kFruAreaWriteFailed), ErrorCode::kFruAreaWriteFailed);
    out.write("after\n");
    errors.warn(ErrorCode::kInvalidHexLength);
    out.flush();
    // The pending output is flushed before each error or warning line, "after" included, so the
    // closing out.flush() adds nothing.
    EXPECT_EQ(record, "out:Loading Board Area\n"
                      "err:Error, unsuccessful write of FRU File Area to FRU memory.\n"
                      "out:after\n"
                      "err:Warning, invalid number of bytes used to indicate hex number\n");
}

TEST(PrgErrorStreams, TheErrorListingStaysOnStandardOutput) {
    StringSink out;
    StringSink err;
    PrgError errors(out, err);
    EXPECT_EQ(errors.listAll(), ErrorCode::kFileGroupEnd);
    // listAll writes nothing to the error sink.
    EXPECT_EQ(err.text(), "");
    EXPECT_NE(out.text().find("02.  Error, unsuccessful write"), std::string::npos);
}

} // namespace
} // namespace pellam
