/*
 * Tests how CTBLFile::displayMbmcMemory reads a window of mBMC memory through simulated master
 * write-read requests and prints it in pieces of sixteen bytes. All pieces are read first, with a
 * progress dot after every third, and only then displayed. The display may pause with a [S]top,
 * [N]on-stop or [M]ore question. It shows 58h and unreadable bytes as XX, and it retries a refused
 * piece byte by byte. Fault rules handed to the rig make chosen reads fail, and helpers split the
 * output into heading and byte lines for comparison.
 */
#include "core/text_format.h"
#include "table_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::MbmcRig;

constexpr std::uint8_t kAppNetFn = 0x06;
constexpr std::uint8_t kMasterWriteRead = 0x52;

// The mBMC refuses reads of `count` bytes at `address`.
sim::FaultRule refuseRead(std::uint16_t address, std::uint8_t count) {
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::CompletionCode;
    rule.netfn = kAppNetFn;
    rule.cmd = kMasterWriteRead;
    // The rule matches requests whose data starts with these five bytes: two fixed bytes, the
    // count, then the address low byte first, so 0107h becomes 07h, 01h.
    rule.dataPrefix = {0x12, 0x00, count, static_cast<std::uint8_t>(address & 0xFF),
                       static_cast<std::uint8_t>(address >> 8)};
    return rule;
}

// Memory from 0100h filled with a pattern that holds no 58h.
void fillPattern(sim::MachineState& state) {
    // Example: 0100h gives 700h + 3 = 703h, whose low seven bits are 03h, and setting bit 7 makes
    // 83h. Every value has bit 7 set, so none can be 58h, and any XX seen comes from the test's
    // own changes.
    for (std::size_t a = 0x100; a < 0x400; ++a)
        state.mbmc.memory[a] = static_cast<std::uint8_t>((a * 7 + 3) & 0x7F) | 0x80;
}

// The lines "Reading BMC Internal Flash Bytes ..." of the output, in order,
// each with the byte line after it.
std::vector<std::pair<std::string, std::string>> shownPieces(const std::string& text) {
    // The heading begins with a newline, so each match starts a fresh line.
    static constexpr std::string_view kHeading = "\nReading BMC Internal Flash Bytes ";
    std::vector<std::pair<std::string, std::string>> pieces;
    for (std::size_t at = text.find(kHeading); at != std::string::npos;
         at = text.find(kHeading, at + 1)) {
        // The rest of the heading line is the range, such as "01f8 - 0207", and the next line
        // holds that piece's bytes.
        const std::size_t rangeEnd = text.find('\n', at + 1);
        const std::size_t bytesEnd = text.find('\n', rangeEnd + 1);
        pieces.emplace_back(text.substr(at + kHeading.size(), rangeEnd - at - kHeading.size()),
                            text.substr(rangeEnd + 1, bytesEnd - rangeEnd - 1));
    }
    return pieces;
}

std::string byteLine(const Bytes& bytes) {
    std::string line;
    for (const std::uint8_t b : bytes)
        line += formatText(" %02X", b);
    // Example: four bytes give " 01 02 03 04" plus 3×12 blanks for the twelve missing bytes and 3
    // more, so every line has the width of a full piece plus three.
    return line + std::string(3 * (16 - bytes.size()) + 3, ' ');
}

TEST(MbmcDisplayTest, ShowsTheWindowInPiecesOfSixteen) {
    MbmcRig rig("mbmc");
    const Bytes values{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                       0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x02, 0x03, 0x04};
    std::copy(values.begin(), values.end(), rig.state.mbmc.memory.begin() + 0x1F8);
    rig.start();
    CTBLFile table(rig.lib(), rig.proto());
    // 14h bytes from 01F8h make one full piece and one of four, 0208h–020Bh. Range ends print in
    // lower-case hex, while bytes print in upper case.
    EXPECT_EQ(table.displayMbmcMemory(0x01F8, 0x0014), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), "Reading BMC Internal Flash.\n"
                              "Displaying Flash area\n"
                              "\nReading BMC Internal Flash Bytes 01f8 - 0207\n"
                              " 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF   \n"
                              "\nReading BMC Internal Flash Bytes 0208 - 020b\n"
                              " 01 02 03 04" +
                                  std::string(36 + 3, ' ') + "\n");
    EXPECT_EQ(rig.bmc().requests.size(), 2u); // one read per piece
}

TEST(MbmcDisplayTest, PausesBeforeEverySeventhPiece) {
    MbmcRig rig("mbmc");
    fillPattern(rig.state);
    rig.keyboard.type("m mmm"); // M and the space bar both go on
    rig.start();
    rig.run().settings.pause = true;
    CTBLFile table(rig.lib(), rig.proto());
    // 280h bytes make 40 pieces. The question comes before pieces 7, 14, 21, 28 and 35, so the
    // first follows "0160" = 0100h + 6×16.
    ASSERT_EQ(table.displayMbmcMemory(0x0100, 0x0280), ErrorCode::kSuccess);
    const std::string& text = rig.out.text();
    static constexpr std::string_view kQuestion = "\n[S]top, [N]on-stop, or [M]ore? \n";
    std::vector<std::string> before; // the piece that follows each question
    for (std::size_t at = text.find(kQuestion); at != std::string::npos;
         at = text.find(kQuestion, at + 1))
        before.push_back(text.substr(at + kQuestion.size() + 34, 4));
    EXPECT_EQ(before, (std::vector<std::string>{"0160", "01d0", "0240", "02b0", "0320"}));
    const auto pieces = shownPieces(text);
    ASSERT_EQ(pieces.size(), 40u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const std::size_t start = 0x100 + 16 * i;
        EXPECT_EQ(pieces[i].first, formatText("%04zx - %04zx", start, start + 15));
        EXPECT_EQ(pieces[i].second, byteLine(rig.memory(start, 16)));
    }
    // A dot after every third piece read, before the display.
    EXPECT_EQ(text.substr(0, text.find("\nDisplaying")),
              "Reading BMC Internal Flash." + std::string(13, '.'));
}

TEST(MbmcDisplayTest, StopAndNonStopAtTheQuestion) {
    struct Case {
        const char* name;
        std::string keys;
        bool pause;
        std::size_t shown;
        std::size_t questions;
    };
    // With pausing on, "s" stops at the first question after 6 pieces, "n" stops asking and shows
    // all 40, and "ms" goes on once and then stops after 13. With pausing off, no question is
    // asked.
    for (const Case& c :
         {Case{"stop", "s", true, 6, 1}, Case{"non-stop", "n", true, 40, 1},
          Case{"more then stop", "ms", true, 13, 2}, Case{"no pause", "", false, 40, 0}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        rig.keyboard.type(c.keys);
        rig.start();
        rig.run().settings.pause = c.pause;
        CTBLFile table(rig.lib(), rig.proto());
        EXPECT_EQ(table.displayMbmcMemory(0x0100, 0x0280), ErrorCode::kSuccess);
        const std::string& text = rig.out.text();
        EXPECT_EQ(shownPieces(text).size(), c.shown);
        std::size_t questions = 0;
        for (std::size_t at = text.find("[S]top"); at != std::string::npos;
             at = text.find("[S]top", at + 1))
            ++questions;
        EXPECT_EQ(questions, c.questions);
    }
}

TEST(MbmcDisplayTest, ByteFiftyEightAndUnreadableBytesShowAsXX) {
    // The piece at 0100h is refused as a whole, and then byte 0107h alone.
    MbmcRig rig("mbmc", {refuseRead(0x0100, 16), refuseRead(0x0107, 1)});
    fillPattern(rig.state);
    // 58h is placed in the refused piece and in the next one; both show as XX even though their
    // reads succeed.
    rig.state.mbmc.memory[0x0103] = 0x58;
    rig.state.mbmc.memory[0x0112] = 0x58;
    rig.start();
    CTBLFile table(rig.lib(), rig.proto());
    ASSERT_EQ(table.displayMbmcMemory(0x0100, 0x0020), ErrorCode::kSuccess);
    const auto pieces = shownPieces(rig.out.text());
    ASSERT_EQ(pieces.size(), 2u);
    std::string first;
    for (std::size_t a = 0x100; a < 0x110; ++a)
        first += a == 0x103 || a == 0x107 ? std::string(" XX")
                                          : formatText(" %02X", rig.state.mbmc.memory[a]);
    EXPECT_EQ(pieces[0].second, first + "   ");
    // Byte 0112h is the third of the second piece, at characters 6 to 8 of its line.
    EXPECT_EQ(pieces[1].second.substr(6, 3), " XX");
    EXPECT_EQ(pieces[1].second.find(" 58"), std::string::npos);
    // The refused piece was read again byte by byte; the other in one go.
    EXPECT_EQ(rig.bmc().requests.size(), 1u + 16u + 1u);
}

TEST(MbmcDisplayTest, ATransportFailureIsReportedAndWhatWasReadIsShown) {
    // The third piece's read never gets through the SMBus.
    sim::FaultRule broken = refuseRead(0x0120, 16);
    broken.kind = sim::FaultKind::SmbusDeviceError;
    MbmcRig rig("mbmc", {broken});
    rig.start();
    CTBLFile table(rig.lib(), rig.proto());
    // The first two pieces are read and the third fails. The error prints right after the opening
    // line, before any dot; the two pieces already read are still displayed, and the failure code
    // is returned.
    EXPECT_EQ(table.displayMbmcMemory(0x0100, 0x0040), ErrorCode::kSmbusReadFailed);
    const std::string& text = rig.out.text();
    EXPECT_EQ(text.substr(0, text.find("\nReading BMC Internal Flash Bytes")),
              "Reading BMC Internal Flash.\nError, SMBus read failed\nDisplaying Flash area\n");
    EXPECT_EQ(shownPieces(text).size(), 2u);
}

} // namespace
} // namespace pellam

namespace pellam {
namespace {

TEST(MbmcDisplayTest, TheDisplayModeTracesItsTableObject) {
    // The free function displayMbmcMemory creates its own CTBLFile. With allocationTrace on, the
    // allocation is logged first and the release last, at the same address. With it off, neither
    // word appears, and "llocating" covers both.
    for (const bool traced : {true, false}) {
        SCOPED_TRACE(traced);
        test::MbmcRig rig("mbmc");
        rig.start();
        rig.run().settings.allocationTrace = traced;
        EXPECT_EQ(displayMbmcMemory(rig.lib(), rig.proto(), 0x0100, 0x0010), ErrorCode::kSuccess);
        const std::string& text = rig.out.text();
        const std::string allocating =
            formatText("Allocating 0x%04zX bytes at address ", sizeof(CTBLFile));
        const std::size_t firstEnd = text.find('\n');
        if (!traced) {
            EXPECT_EQ(text.find("llocating"), std::string::npos);
            continue;
        }
        ASSERT_EQ(text.rfind(allocating, 0), 0u);
        // The address text from the first line is kept so the last line can be required to name
        // the same address.
        const std::string address = text.substr(allocating.size(), firstEnd - allocating.size());
        EXPECT_EQ(text.substr(firstEnd + 1, text.find('\n', firstEnd + 1) - firstEnd),
                  "Reading BMC Internal Flash.\n");
        // The last byte line ends in its three padding blanks just before the deallocation line.
        EXPECT_TRUE(text.ends_with(
            "   \n" + formatText("Deallocating 0x%04zX bytes at address ", sizeof(CTBLFile)) +
            address + "\n"));
    }
}

} // namespace
} // namespace pellam
