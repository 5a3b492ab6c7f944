// /D SDR against the simulated BMC: read, save, show.
#include "../pellam_on_sim/sim_rig.h"
#include "sdr/sdr_display.h"

#include <gtest/gtest.h>

namespace pellam::test {
namespace {

// A record of `total` bytes: ID, version 51h, `type`, body length, then body
// bytes counting up from 41h ('A').
Bytes makeRecord(std::uint16_t id, std::uint8_t type, std::size_t total) {
    // Bytes 0 and 1 hold the ID, low byte first, and byte 4 counts the body. For a 17-byte record
    // the length is 0Ch and the body runs 41h to 4Ch, that is 'A' to 'L'.
    Bytes record{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0x51,
                 type, static_cast<std::uint8_t>(total - 5)};
    for (std::size_t i = 5; i < total; ++i)
        record.push_back(static_cast<std::uint8_t>(0x41 + i - 5));
    return record;
}

sim::MachineState withRecords(std::vector<Bytes> records) {
    sim::MachineState state;
    // Starts from the simulator's server preset and replaces only its SDR records; a preset that
    // fails to build fails the test, but the state is still returned.
    EXPECT_TRUE(sim::makePreset("server", state));
    state.sdr.records = std::move(records);
    return state;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Overlapping matches are counted too, since each search restarts one past the last hit.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(SdrDisplay, ReadsThenShowsEveryRecord) {
    SimRig rig(withRecords({makeRecord(1, 0x12, 17), makeRecord(2, 0xC0, 20)}));
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(displaySdrRepository(sdr, ""), ErrorCode::kSuccess);
    const std::string blankHex(15 * 3, ' ');
    // Rows hold 16 bytes as hex, then the same bytes as characters, with '.' for bytes outside
    // printable text. A short last row is padded with three blanks per missing byte on both sides.
    // Record 1 (17 bytes) leaves one byte, 4C, with 15 blanks; record 2 (20 bytes) leaves four,
    // with 12 blanks.
    EXPECT_EQ(rig.out.text(),
              "Reading SDR Repository..\n"
              "Displaying SDR area\n"
              "\nReading SDR Record #1\n"
              " 01 00 51 12 0C 41 42 43 44 45 46 47 48 49 4A 4B   ..Q..ABCDEFGHIJK\n"
              " 4C" +
                  blankHex + "   L" + blankHex + "\n" +
                  "\nReading SDR Record #2\n"
                  " 02 00 51 C0 0F 41 42 43 44 45 46 47 48 49 4A 4B   ..Q..ABCDEFGHIJK\n"
                  " 4C 4D 4E 4F" +
                  std::string(12 * 3, ' ') + "   LMNO" + std::string(12 * 3, ' ') + "\n" +
                  std::string(99, ' ') + "\n" + std::string(99, ' ') + "\n");
    EXPECT_TRUE(sdr.repositoryRecords().empty()) << "the list is released";
}

TEST(SdrDisplay, AnEmptyRepositoryShowsNothingButStillSaves) {
    SimRig rig(withRecords({}));
    // With saving on, even an empty repository writes a file, with a data length of 0000 and no
    // record entries.
    rig.run().settings.save = true;
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(displaySdrRepository(sdr, "EMPTY.SDR"), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(),
              "Reading SDR Repository.\nNo Sensor Data Records found on the server \n\n");
    const std::string saved = rig.dos.contents("EMPTY.SDR");
    EXPECT_NE(saved.find("_DATA_LEN      0000\r\n"), std::string::npos);
    EXPECT_EQ(countOf(saved, "_SDR_TYPE"), 0u);
}

TEST(SdrDisplay, SavesTheRecordsItShows) {
    SimRig rig(withRecords({makeRecord(1, 0x12, 17), makeRecord(2, 0xC0, 20)}));
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(displaySdrRepository(sdr, "A:\\REPO.TXT"), ErrorCode::kSuccess);
    const std::string saved = rig.dos.contents("A:\\REPO.TXT");
    // The OEM record's last four characters are the version text.
    EXPECT_EQ(saved.substr(0, 56), "_LF_NAME       'SDR, ATE Version'\r\n_LF_VERSION    'LMNO'");
    // Record 1's entry gives its type and its full length in hex, 0011h for 17 bytes.
    EXPECT_NE(saved.find("\r\n_SDR_TYPE\t12\r\n_REC_LEN\t0011\r\n\tHelp!\r\n"), std::string::npos);
    // Record 2's body, 'A' to 'O', is written as quoted text, followed by the closing line of the
    // file.
    EXPECT_NE(saved.find("\t'ABCDEFGHIJKLMNO'\r\n)  // End of SDR File\r\n"), std::string::npos);
    // The display after the save is the same as without it.
    const std::string shown = rig.out.text();
    EXPECT_EQ(countOf(shown, "Reading SDR Record #"), 2u);
    EXPECT_EQ(shown.find("Error"), std::string::npos);
}

TEST(SdrDisplay, ASaveFileThatCannotBeOpenedIsReportedAndTheDisplayGoesOn) {
    struct Case {
        const char* name;
        bool defaultName;
        const char* message;
        ErrorCode result;
    };
    const std::vector<Case> cases = {
        {"default name", true, "Error, failed to open the default master input file: MASTER.SDR\n",
         ErrorCode::kMasterSdrOpenFailed},
        {"given name", false, "Error, failed to open the specified input file\n",
         ErrorCode::kInputOpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig(withRecords({makeRecord(1, 0x12, 17)}));
        // saveNameIsDefault only picks which message and code report the failed open; the name
        // passed is MASTER.ATE in both cases.
        rig.run().settings.saveNameIsDefault = c.defaultName;
        rig.dos.failOpen("MASTER.ATE");
        SDRFile sdr(rig.lib(), rig.proto());
        EXPECT_EQ(displaySdrRepository(sdr, "MASTER.ATE"), c.result);
        const std::string text = rig.out.text();
        // The open error is printed after the reading dots and before the display heading, and the
        // single record is still shown.
        EXPECT_EQ(text.substr(0, std::string("Reading SDR Repository.").size() + 1),
                  std::string("Reading SDR Repository.") + ".");
        const auto reported = text.find(c.message);
        ASSERT_NE(reported, std::string::npos);
        EXPECT_LT(reported, text.find("Displaying SDR area\n"));
        EXPECT_EQ(countOf(text, "Reading SDR Record #"), 1u);
    }
}

TEST(SdrDisplay, ASaveFileThatCannotBeWrittenIsReported) {
    SimRig rig(withRecords({makeRecord(1, 0x12, 17)}));
    // Every write to the save file fails; the error is printed once and the call returns
    // kRunLogWriteFailed.
    rig.dos.failWrites = true;
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(displaySdrRepository(sdr, "OUT.SDR"), ErrorCode::kRunLogWriteFailed);
    EXPECT_EQ(countOf(rig.out.text(), "Error, failed when writing to temporary file\n"), 1u);
}

TEST(SdrDisplay, AReadFailureIsReportedAfterTheLineEndAndNothingIsSaved) {
    // The rule answers with completion code 23h; the skip of 2 lets the two requests of record 1
    // through, so the request for record 2 is the one that fails.
    sim::FaultRule secondRecord = fault(sim::FaultKind::CompletionCode, 0x0A, 0x23);
    secondRecord.skip = 2; // both pieces of the first record pass
    sim::MachineState state = withRecords({makeRecord(1, 0x12, 17), makeRecord(2, 0x12, 17)});
    state.faults = {secondRecord};
    SimRig rig(std::move(state));
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(displaySdrRepository(sdr, "OUT.SDR"), ErrorCode::kBmcResponseFailed);
    const std::string text = rig.out.text();
    const std::string reading = "Reading SDR Repository..";
    EXPECT_EQ(text.substr(0, reading.size()), reading);
    // The error is printed on a new line after the reading dots. The display heading never
    // appears, and no save file is created even though a name was given.
    EXPECT_NE(text.find("\nError, failed to receive BMC response\n"), std::string::npos);
    EXPECT_EQ(text.find("Displaying SDR area"), std::string::npos);
    EXPECT_FALSE(rig.dos.exists("OUT.SDR"));
}

} // namespace
} // namespace pellam::test
