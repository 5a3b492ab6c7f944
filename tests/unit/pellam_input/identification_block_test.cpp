/*
 * Drives readIdentificationBlock over small description texts placed in the fake DOS, then checks
 * the status, the printed text, the stored FlInfo fields and the two BMC format flags that
 * applyFileFormat sets afterwards. Every test goes through the fixture's read(), which stores the
 * text as DESC.SDR, opens it with OpenMode::Read, tokenizes it, reads the block, applies the
 * format and collects what was printed. The block() helper builds a well-formed header, and each
 * row varies its format version, its IPMI version and its version tag.
 */
#include "console/lib_funct.h"
#include "fake_platform.h"
#include "input/identification_block.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

struct Outcome {
    ErrorCode result;
    std::string output;
};

class IdentificationTest : public ::testing::Test {
  protected:
    // take() hands back the output gathered so far, so each Outcome carries only its own messages
    // even though the rig and info are reused across rows and calls.
    Outcome read(const std::string& content) {
        rig.dos.put("DESC.SDR", content);
        FileRecord record;
        EXPECT_EQ(lib.openInput("DESC.SDR", record, OpenMode::Read), ErrorCode::kSuccess);
        TokenReader tokens(record);
        const ErrorCode result = readIdentificationBlock(tokens, info, rig.run.errors);
        applyFileFormat(rig.run, info);
        return {result, rig.out.take()};
    }

    test::Rig rig;
    LibFunct lib{rig.run};
    FlInfo info;
};

std::string block(const std::string& format, const std::string& version,
                  const std::string& tag = "_IPMI_VERSION") {
    return "_LF_NAME 'Main board'\n_LF_VERSION '2.1'\n_LF_FMT_VER " + format + "\n" + tag + " " +
           version + "\n";
}

TEST_F(IdentificationTest, FormatAndVersionRules) {
    struct Case {
        std::string content;
        ErrorCode result;
        const char* output;
        bool newFormat;
        bool format15;
    };
    // Format 1.5 or 1.50 needs a quoted IPMI or SDR version with a two-digit fraction and sets
    // both flags, while formats 1.3 and 1.4 take a binary 0100 or a quoted '0.90' and clear both.
    // Under 1.5, a binary version or '1.51' is reported. Under 1.3, '1.00' or a binary 51 is
    // reported. A one-digit fraction such as '1.5' or '1.0' fails silently with
    // kTextAfterIpmiVersion.
    const Case cases[] = {
        {block("'1.5'", "'1.50'"), ErrorCode::kSuccess, "", true, true},
        {block("'1.50'", "'1.00'"), ErrorCode::kSuccess, "", true, true},
        {block("'1.5'", "'2.00'", "_SDR_VERSION"), ErrorCode::kSuccess, "", true, true},
        {block("'1.3'", "0100"), ErrorCode::kSuccess, "", false, false},
        {block("'1.4'", "'0.90'"), ErrorCode::kSuccess, "", false, false},
        {block("'1.2'", "0100"), ErrorCode::kAlreadyReported,
         "Error, this program only supports file format version 1.5\n", true, false},
        {block("'1.5'", "'1.5'"), ErrorCode::kTextAfterIpmiVersion, "", false, true},
        {block("'1.5'", "'1.51'"), ErrorCode::kAlreadyReported,
         "Error, this program only supports SDR format version 1.00 or higher.\n", false, true},
        {block("'1.5'", "0100"), ErrorCode::kAlreadyReported,
         "Error, this program only supports SDR format version 1.00 or higher.\n", false, true},
        {block("'1.3'", "'1.00'"), ErrorCode::kAlreadyReported,
         "Error, this program only supports SDR format version 0.90\n", false, false},
        {block("'1.3'", "51"), ErrorCode::kAlreadyReported,
         "Error, this program only supports SDR format version 0.90\n", false, false},
        {block("'1.3'", "'1.0'"), ErrorCode::kTextAfterIpmiVersion, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        rig.run.bmc.newFormat = true; // as detection of an IPMI 1.5 BMC leaves it
        // Presetting both flags lets each row's expected flags show what the read changed; the
        // format 1.2 row leaves newFormat at its preset true.
        rig.run.bmc.fileFormat15 = false;
        const Outcome got = read(c.content);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.output, c.output);
        EXPECT_EQ(rig.run.bmc.newFormat, c.newFormat);
        EXPECT_EQ(rig.run.bmc.fileFormat15, c.format15);
    }
}

TEST_F(IdentificationTest, MissingTagsAndTexts) {
    struct Case {
        const char* content;
        ErrorCode result;
    };
    // Tags must come in the order _LF_NAME, _LF_VERSION, _LF_FMT_VER, _IPMI_VERSION, each followed
    // by its value, and each missing or unquoted piece has its own code. A wrong tag in the IPMI
    // slot, such as _FRU, counts the same as no tag.
    const Case cases[] = {
        {"// nothing but a comment\n", ErrorCode::kLfNameFirst},
        {"_LF_VERSION '1'", ErrorCode::kLfNameFirst},
        {"_LF_NAME Board", ErrorCode::kTextAfterName},
        {"_LF_NAME 'B' _LF_FMT_VER '1.5'", ErrorCode::kVersionAfterName},
        {"_LF_NAME 'B' _LF_VERSION 1", ErrorCode::kTextAfterVersion},
        {"_LF_NAME 'B' _LF_VERSION '1' _IPMI_VERSION", ErrorCode::kFmtVerAfterVersion},
        {"_LF_NAME 'B' _LF_VERSION '1' _LF_FMT_VER 15", ErrorCode::kTextAfterFmtVer},
        {"_LF_NAME 'B' _LF_VERSION '1' _LF_FMT_VER '1.5'", ErrorCode::kIpmiVersionAfterFmtVer},
        {"_LF_NAME 'B' _LF_VERSION '1' _LF_FMT_VER '1.5' _FRU", ErrorCode::kIpmiVersionAfterFmtVer},
        {"_LF_NAME 'B' _LF_VERSION '1' _LF_FMT_VER '1.5' _IPMI_VERSION",
         ErrorCode::kTextAfterIpmiVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const Outcome got = read(c.content);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.output, ""); // the caller reports these
    }
}

TEST_F(IdentificationTest, StoresTheBlock) {
    ASSERT_EQ(read(block("'1.50'", "'1.50'")).result, ErrorCode::kSuccess);
    EXPECT_EQ(info.marker, 0x00FF);
    EXPECT_EQ(info.name, "Main board");
    EXPECT_EQ(info.version, "2.1");
    // The format text is stored as "1.5" although the file says '1.50', while the IPMI version
    // text keeps both fraction digits.
    EXPECT_EQ(info.formatVersion, "1.5");
    EXPECT_FALSE(info.ipmiVersionIsBinary);
    EXPECT_EQ(info.ipmiVersionText, "1.50");

    // Reading a second block into the same info replaces the text form: a binary version fills
    // ipmiVersionBytes and empties ipmiVersionText.
    ASSERT_EQ(read(block("'1.3'", "0100")).result, ErrorCode::kSuccess);
    EXPECT_TRUE(info.ipmiVersionIsBinary);
    EXPECT_EQ(info.ipmiVersionBytes, (std::array<std::uint8_t, 2>{0x01, 0x00}));
    EXPECT_EQ(info.ipmiVersionText, "");
}

TEST_F(IdentificationTest, LongNamesAreCut) {
    const std::string name(40, 'N');
    ASSERT_EQ(read("_LF_NAME '" + name +
                   "' _LF_VERSION '1234567890' _LF_FMT_VER '1.3' "
                   "_IPMI_VERSION '0.90'")
                  .result,
              ErrorCode::kSuccess);
    // The name keeps its first 31 characters and the version its first 7.
    EXPECT_EQ(info.name, std::string(31, 'N'));
    EXPECT_EQ(info.version, "1234567");
}

TEST_F(IdentificationTest, TheLastFileReadDecidesTheFormatFlags) {
    ASSERT_EQ(read(block("'1.5'", "'1.00'")).result, ErrorCode::kSuccess);
    EXPECT_TRUE(rig.run.bmc.newFormat);
    EXPECT_TRUE(rig.run.bmc.fileFormat15);
    ASSERT_EQ(read(block("'1.4'", "0100")).result, ErrorCode::kSuccess);
    EXPECT_FALSE(rig.run.bmc.newFormat);
    EXPECT_FALSE(rig.run.bmc.fileFormat15);
}

} // namespace
} // namespace pellam
