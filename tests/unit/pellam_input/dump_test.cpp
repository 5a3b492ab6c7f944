/*
 * Checks the hex dumps LibFunct writes to the run log. A dump is a title, then sixteen bytes a
 * line in hex with their characters beside them. A record dump is a caption and a text line, then
 * four lines for its 64 bytes. The first test also shows that nothing reaches the console.
 */
#include "console/lib_funct.h"
#include "fake_platform.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace pellam {
namespace {

class DumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Binary, so that the expected text shows the line feeds as written.
        rig.run.runLog =
            rig.dos.open("LOG.TMP", platform::FileMode::Write, platform::Translation::Binary).file;
    }
    std::string log() const { return rig.dos.contents("LOG.TMP"); }

    test::Rig rig;
    LibFunct lib{rig.run};
};

TEST_F(DumpTest, TwentyBytesMakeAFullAndAPaddedLine) {
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t b = 0x30; b <= 0x3F; ++b)
        bytes.push_back(b);
    bytes.insert(bytes.end(), {0x40, 0x41, 0x0A, 0xFF});
    lib.dump("Board Area", bytes);
    // The last line's twelve missing bytes are padded with 36 blanks, three per byte, so its
    // characters line up. 0A and FF show as dots, and a blank line ends the dump.
    EXPECT_EQ(log(), "Board Area\n"
                     " 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F   0123456789:;<=>?\n"
                     " 40 41 0A FF" +
                         std::string(36, ' ') + "   @A..\n\n");
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(DumpTest, WithoutTitleAndForExactlySixteenBytes) {
    std::vector<std::uint8_t> bytes(16, 0x7E);
    bytes[0] = 0x1F;
    bytes[15] = 0x7F;
    lib.dump(bytes);
    // 1Fh and 7Fh both show as dots, so only 20h to 7Eh print as characters.
    EXPECT_EQ(log(), " 1F 7E 7E 7E 7E 7E 7E 7E 7E 7E 7E 7E 7E 7E 7E 7F   .~~~~~~~~~~~~~~.\n\n");
}

TEST_F(DumpTest, RecordDumpShowsCaptionTextAndFourLines) {
    std::array<std::uint8_t, 64> record{};
    record[0] = 'A';
    record[1] = 'B';
    record[2] = 'C';
    record[63] = 0x99;
    lib.recordDump(record, "Writing SDR Record #1");
    const std::string zeros =
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   ................\n";
    // The text line is the record read as text up to its first zero byte, here ABC.
    EXPECT_EQ(log(), "Writing SDR Record #1\nABC\n"
                     " 41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00   ABC.............\n" +
                         zeros + zeros +
                         " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 99   ................\n\n");
}

TEST_F(DumpTest, RecordTextWithControlBytesIsShownEmpty) {
    std::array<std::uint8_t, 64> record{};
    record[0] = 0x01;
    record[1] = 'A';
    lib.recordDump(record, "Rec");
    // A control byte at the start of the text leaves the text line empty, instead of printing the
    // text that follows it.
    EXPECT_EQ(log().rfind("Rec\n\n 01 41 00", 0), 0u);
}

} // namespace
} // namespace pellam
