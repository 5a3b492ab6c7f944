// The /D SDR dump of the records read from the repository.
#include "../pellam_input/fake_platform.h"
#include "console/lib_funct.h"
#include "core/text_format.h"
#include "sdr/sdr_display.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellam::test {
namespace {

// A record of `total` bytes: ID, version 51h, type 12h, body length, then
// body bytes counting up from 41h ('A').
SdrRecord makeRecord(std::uint16_t id, std::size_t total) {
    SdrRecord record;
    // The record ID is stored low byte first, so ID 0102h becomes 02h then 01h, as the first two
    // hex positions of a dump line show.
    record.bytes[0] = static_cast<std::uint8_t>(id & 0xFF);
    record.bytes[1] = static_cast<std::uint8_t>(id >> 8);
    record.bytes[2] = 0x51;
    record.bytes[3] = 0x12;
    // The length byte counts only the body after the five header bytes, so a 17-byte record stores
    // 0Ch.
    record.bytes[4] = static_cast<std::uint8_t>(total - 5);
    for (std::size_t i = 5; i < total; ++i)
        record.bytes[i] = static_cast<std::uint8_t>(0x41 + i - 5);
    // The type and recordLength fields are set to match the header bytes, so a reader of the
    // fields and a reader of the bytes see the same record.
    record.type = 0x12;
    record.recordLength = static_cast<std::uint16_t>(total);
    return record;
}

std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

// A dump line with nothing in it: 16 hex positions, the gap, 16 characters.
const std::string kBlankLine = blanks(16 * 3 + 3 + 16 * 3) + "\n";

// Restarts the search one character past each hit, so overlapping hits count too; with "\n" as
// part it counts lines.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Ties a fake platform to the dump call; repositoryEmpty is handed to showSdrRecords unchanged on
// every show().
struct DumpRig {
    Rig rig;
    // Must stay after rig: members are built in declaration order, so rig.run already exists when
    // lib is given it.
    LibFunct lib{rig.run};
    bool repositoryEmpty = false;
    ErrorCode show(const SdrRecordList& records) {
        return showSdrRecords(lib, records, repositoryEmpty);
    }
};

TEST(SdrDump, SeventeenBytesTakeTwoLinesTheSecondOnlyTheLastByte) {
    SdrRecord record = makeRecord(0x0005, 17);
    // Bytes that show as '.' in the character column: blank, control, DEL,
    // 8-bit; '.' itself and '~' show as they are.
    const std::vector<std::uint8_t> body = {0x20, 0x41, 0x42, 0x43, 0x7E, 0x7F,
                                            0x21, 0x00, 0xFF, 0x2E, 0x5A, 0x5B};
    // The twelve bytes cover the whole body, indices 5 to 16, so the 17th byte, shown alone on
    // line two, is the 5Bh ('[') at its end.
    std::copy(body.begin(), body.end(), record.bytes.begin() + 5);
    DumpRig dump;
    ASSERT_EQ(dump.show({record}), ErrorCode::kSuccess);
    // Line one holds 16 hex pairs, three spaces and 16 characters, with 20h shown as '.'; line two
    // begins with the last byte, and both of its columns are padded by 15 positions of three
    // blanks, after which the record ends.
    EXPECT_EQ(dump.rig.out.text(),
              "Displaying SDR area\n"
              "\nReading SDR Record #1\n"
              " 05 00 51 12 0C 20 41 42 43 7E 7F 21 00 FF 2E 5A   ..Q...ABC~.!...Z\n"
              " 5B" +
                  blanks(15 * 3) + "   [" + blanks(15 * 3) + "\n");
}

TEST(SdrDump, ARecordEndsAfterFourLinesOrTheLineThatBeginsWithItsLastByte) {
    struct Case {
        std::size_t total;
        std::size_t lines;
        std::size_t blankLines;
    };
    // Worked cases: 17 bytes stop after line two, which begins with byte 17; 20 bytes only partly
    // fill line two, so two blank lines pad to four; 16 bytes fill line one and three blank lines
    // follow; 33 bytes stop at line three, which begins with the last byte.
    const std::vector<Case> cases = {
        {17, 2, 0}, {20, 4, 2}, {16, 4, 3}, {33, 3, 0}, {49, 4, 0}, {64, 4, 0}, {6, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        DumpRig dump;
        ASSERT_EQ(dump.show({makeRecord(1, c.total)}), ErrorCode::kSuccess);
        const std::string text = dump.rig.out.text();
        const std::string heading = "Displaying SDR area\n\nReading SDR Record #1\n";
        ASSERT_EQ(text.substr(0, heading.size()), heading);
        // Cutting off the heading lets the newline and blank-line counts see only dump lines.
        const std::string lines = text.substr(heading.size());
        EXPECT_EQ(countOf(lines, "\n"), c.lines);
        EXPECT_EQ(countOf(lines, kBlankLine), c.blankLines);
        // Every byte of the record shows once in hex.
        for (std::size_t i = 5; i < c.total; ++i)
            EXPECT_NE(lines.find(formatText(" %02zX", 0x41 + i - 5)), std::string::npos) << i;
    }
}

TEST(SdrDump, SixtyFourBytesFillFourLines) {
    DumpRig dump;
    ASSERT_EQ(dump.show({makeRecord(0x0102, 64)}), ErrorCode::kSuccess);
    const std::string text = dump.rig.out.text();
    // Three newlines of heading plus four dump lines; a record that fills all four lines gets no
    // blank line.
    EXPECT_EQ(countOf(text, "\n"), 2u + 1u + 4u);
    EXPECT_EQ(countOf(text, kBlankLine), 0u);
    // The last line ends with the record's last byte, 41h + 58 = 7Bh ('{').
    EXPECT_NE(text.find(" 7B   "), std::string::npos);
    // The character column of line four ends at '{', so no padding follows the last line.
    EXPECT_EQ(text.substr(text.size() - 2), "{\n");
}

TEST(SdrDump, ATooLongRecordEndsTheDump) {
    struct Case {
        const char* name;
        std::vector<std::size_t> totals;
        ErrorCode result;
        std::size_t shown; // records dumped before the dump ended
    };
    // A record over 64 bytes fails with kSdrRecordLength and the error line when it comes first or
    // follows a record cut short at line two; after a record dumped with four lines, the dump
    // stops with kSuccess and no message.
    const std::vector<Case> cases = {
        {"first record", {65, 20}, ErrorCode::kSdrRecordLength, 0},
        {"after a record that ended early", {17, 69}, ErrorCode::kSdrRecordLength, 1},
        {"after a record of four lines", {20, 66, 20}, ErrorCode::kSuccess, 1},
        {"after a full record", {64, 65}, ErrorCode::kSuccess, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRecordList records;
        for (std::size_t i = 0; i < c.totals.size(); ++i)
            records.push_back(makeRecord(static_cast<std::uint16_t>(i + 1), c.totals[i]));
        DumpRig dump;
        EXPECT_EQ(dump.show(records), c.result);
        const std::string text = dump.rig.out.text();
        // Only dumped records get a heading, so the too-long record is never counted here.
        EXPECT_EQ(countOf(text, "Reading SDR Record #"), c.shown);
        EXPECT_EQ(countOf(text, "Error, invalid Sensor Data Record length found\n"),
                  c.result == ErrorCode::kSuccess ? 0u : 1u);
    }
}

TEST(SdrDump, PauseAsksBeforeEveryThirdRecord) {
    constexpr const char* kPrompt = "\n[S]top, [N]on-stop, or [M]ore? ";
    struct Case {
        const char* name;
        bool pause;
        std::size_t records;
        const char* keys;
        std::size_t prompts;
        std::size_t shown;
    };
    // The question comes before records 3 and 6: 'm' goes on, 's' stops before record 3, and 'n'
    // shows the rest without asking; without the pause setting no key is read.
    const std::vector<Case> cases = {
        {"three records ask once", true, 3, "m", 1, 3},
        {"stop before record 3", true, 3, "s", 1, 2},
        {"more asks again before record 6", true, 7, "mm", 2, 7},
        {"non-stop asks no more", true, 7, "n", 1, 7},
        {"no pause option", false, 7, "", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRecordList records;
        for (std::size_t i = 0; i < c.records; ++i)
            records.push_back(makeRecord(static_cast<std::uint16_t>(i + 1), 20));
        DumpRig dump;
        dump.rig.run.settings.pause = c.pause;
        dump.rig.keyboard.type(c.keys);
        EXPECT_EQ(dump.show(records), ErrorCode::kSuccess);
        const std::string text = dump.rig.out.text();
        EXPECT_EQ(countOf(text, kPrompt), c.prompts);
        EXPECT_EQ(countOf(text, "Reading SDR Record #"), c.shown);
        if (c.prompts > 0) {
            // The question comes between record 2 and record 3.
            const auto asked = text.find(kPrompt);
            EXPECT_LT(text.find("Reading SDR Record #2\n"), asked);
            if (c.shown >= 3) {
                EXPECT_GT(text.find("Reading SDR Record #3\n"), asked);
            }
        }
        // No keys left means each prompt read exactly one key and no key was read without a
        // prompt.
        EXPECT_EQ(dump.rig.keyboard.keysLeft(), 0u);
    }
}

TEST(SdrDump, AnEmptyRepositoryShowsNothing) {
    DumpRig dump;
    dump.repositoryEmpty = true;
    // With repositoryEmpty set, not even the heading is written.
    EXPECT_EQ(dump.show({}), ErrorCode::kSuccess);
    EXPECT_EQ(dump.rig.out.text(), "");
}

TEST(SdrDump, TheRunLogGetsTheSameText) {
    DumpRig dump;
    platform::OpenResult log =
        dump.rig.dos.open("SDR.TMP", platform::FileMode::Write, platform::Translation::Text);
    ASSERT_TRUE(log.file);
    dump.rig.run.runLog = std::move(log.file);
    ASSERT_EQ(dump.show({makeRecord(1, 17), makeRecord(2, 40)}), ErrorCode::kSuccess);
    std::string console = dump.rig.out.text();
    std::string logged;
    // The log is opened in text mode and stores CR LF for each newline, so the expected log is the
    // console text with \r before every \n.
    for (const char c : console) {
        if (c == '\n')
            logged += '\r';
        logged += c;
    }
    EXPECT_EQ(dump.rig.dos.contents("SDR.TMP"), logged);
}

} // namespace
} // namespace pellam::test
