// Programming the repository from a description file on the simulated BMC.
#include "core/text_format.h"
#include "sdr_files.h"
#include "sdr_rig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pellam::test {
namespace {

// Named after the standard IPMI storage commands; the tests index recorded requests as netfn,
// command, reservation ID (two bytes, LS first), then the command's own data.
constexpr std::uint8_t kReserve = 0x22;
constexpr std::uint8_t kGetSdr = 0x23;
constexpr std::uint8_t kPartialAdd = 0x25;
constexpr std::uint8_t kClearSdr = 0x27;
// Has the same value as kClearSdr; the tests use both names for the Clear SDR Repository requests.
constexpr std::uint8_t kClear = 0x27;

// The first line of a run that clears the repository on a board whose clock
// has not moved yet.
const std::string kBackupSaved = "SDR backup saved to SDR-IMBDEVICE-FF-20-20260101T080000.SDR\n";

// The bytes countingRecord() describes, with the record ID the repository gave.
Bytes countingBytes(std::size_t total, std::uint16_t id) {
    // Builds the record header: ID LS first, version 51h, type 02h, and a length byte that counts
    // the body after the five header bytes. For total 17 the length byte is 12 and the body is i*3
    // for i = 5..16, that is 0Fh, 12h, ... 30h.
    Bytes bytes{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0x51,
                0x02, static_cast<std::uint8_t>(total - 5)};
    for (std::size_t i = 5; i < total; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 3) & 0xFF));
    return bytes;
}

// Partial Add request data after the reservation ID: record ID (LS first),
// offset, in-progress, then the bytes.
Bytes pieceOf(const Bytes& request) {
    // Drops the netfn, command and reservation ID. A request shorter than four bytes yields an
    // empty result, which never equals a piece() result, since those always hold at least four
    // bytes.
    return request.size() < 4 ? Bytes() : Bytes(request.begin() + 4, request.end());
}

// Builds the expected Partial Add data for one piece: count bytes of record starting at from. The
// offset and progress bytes are given by the caller and are not derived from from.
Bytes piece(std::uint16_t id, std::uint8_t offset, std::uint8_t progress, const Bytes& record,
            std::size_t from, std::size_t count) {
    Bytes bytes(4 + count);
    bytes[0] = static_cast<std::uint8_t>(id & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(id >> 8);
    bytes[2] = offset;
    bytes[3] = progress;
    // The caller must keep from + count within record; copy_n does no bounds check.
    std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(from), count, bytes.begin() + 4);
    return bytes;
}

// A fault rule that answers Partial Add on the storage netfn with completion code C5h, the code
// these tests treat as a cancelled reservation. times limits how many answers are faulted; nullopt
// faults every one.
sim::FaultRule partialAddCancelled(std::optional<std::uint32_t> times) {
    sim::FaultRule rule;
    rule.netfn = 0x0A;
    rule.cmd = kPartialAdd;
    rule.cc = 0xC5;
    rule.times = times;
    return rule;
}

// A 17-byte record needs two Partial Adds (16 + 1); a 16-byte record fits in one. Three adds in
// all.
TEST(SdrProgram, WritesRecordsInSixteenBytePiecesAndVerifies) {
    SdrRig rig("server");
    rig.start();
    ASSERT_EQ(rig.program(sdrFile(countingRecord(17) + countingRecord(16))), ErrorCode::kSuccess);

    EXPECT_EQ(rig.out.text(), kBackupSaved +
                                  "Clearing SDR Repository...\n"
                                  "Writing SDR Record #1    \rWriting SDR Record #2    \r\n"
                                  "Reading SDR Repository..\n"
                                  "SDR file was successfully written!\n\n");
    ASSERT_EQ(rig.state.sdr.records.size(), 2u);
    // The simulated repository stores each record under an ID it assigns, so the expected bytes
    // are rebuilt with that ID and not the 0000h the file carries.
    const std::uint16_t firstId =
        static_cast<std::uint16_t>(rig.state.sdr.records[0][0] | rig.state.sdr.records[0][1] << 8);
    const std::uint16_t secondId =
        static_cast<std::uint16_t>(rig.state.sdr.records[1][0] | rig.state.sdr.records[1][1] << 8);
    EXPECT_EQ(rig.state.sdr.records[0], countingBytes(17, firstId));
    EXPECT_EQ(rig.state.sdr.records[1], countingBytes(16, secondId));

    // Rebuilt with ID 0000h because that is what each record's header holds as sent.
    const Bytes first = countingBytes(17, 0);
    const Bytes second = countingBytes(16, 0);
    const auto adds = rig.storage(kPartialAdd);
    ASSERT_EQ(adds.size(), 3u);
    // The first piece of a record goes to record ID 0000h with progress 00h.
    EXPECT_EQ(pieceOf(adds[0]), piece(0x0000, 0, 0x00, first, 0, 16));
    // Later pieces name the ID the BMC returned for the first piece, at offset 16. Progress 01h
    // marks the piece that completes the record.
    EXPECT_EQ(pieceOf(adds[1]), piece(firstId, 16, 0x01, first, 16, 1));
    // A 16-byte record is complete in its first piece, so that piece already carries 01h.
    EXPECT_EQ(pieceOf(adds[2]), piece(0x0000, 0, 0x01, second, 0, 16));
    EXPECT_EQ(rig.run().firstSdrRecordId, firstId);
    EXPECT_TRUE(rig.run().programmed);
    // The read-back starts at record 0000h.
    const auto reads = rig.storageFromClear(kGetSdr);
    ASSERT_FALSE(reads.empty());
    // Bytes 4 and 5 of a Get SDR request are the record ID, LS first.
    EXPECT_EQ(reads[0][4], 0x00);
    EXPECT_EQ(reads[0][5], 0x00);
}

// Given no tag names, the 20-byte tagged record is skipped. The length byte 21 - 5 = 16 shows that
// the stored record is the untagged 21-byte one.
TEST(SdrProgram, TaggedRecordWithoutNamesIsNeitherWrittenNorExpected) {
    SdrRig rig("server");
    rig.start();
    ASSERT_EQ(rig.program(sdrFile(countingRecord(20, "_SDR_TAG 'CPU2'") + countingRecord(21))),
              ErrorCode::kSuccess);
    ASSERT_EQ(rig.state.sdr.records.size(), 1u);
    EXPECT_EQ(rig.state.sdr.records[0][4], 21 - 5);
}

// A file whose every record is tagged for another board selects nothing: the
// repository is not cleared for it, and the run fails.
TEST(SdrProgram, NothingSelectedIsRefusedBeforeTheClear) {
    SdrRig rig("server");
    const std::size_t before = rig.state.sdr.records.size();
    // The preset starts with records, so an unchanged count proves nothing was erased.
    ASSERT_GT(before, 0u);
    rig.start();
    EXPECT_EQ(rig.program(sdrFile(countingRecord(20, "_SDR_TAG 'CPU2'") +
                                  countingRecord(21, "_SDR_TAG 'CPU3'"))),
              ErrorCode::kSdrWriteFailed);
    EXPECT_EQ(rig.state.sdr.records.size(), before);
    EXPECT_TRUE(rig.storage(kClearSdr).empty());
    EXPECT_EQ(rig.out.text().find("Clearing SDR Repository"), std::string::npos);
    EXPECT_NE(
        rig.out.text().find("No Sensor Data Record of the file is selected; the repository is "
                            "left as it is.\n"),
        std::string::npos)
        << rig.out.text();
    EXPECT_NE(rig.out.text().find("Error, SDR file unsuccessfully written\n"), std::string::npos);
}

// A read-back that ends early says why, once, before the run's result; the
// repository then gets its backup back (here: empty again).
TEST(SdrProgram, AFailedReadBackNamesItsCause) {
    sim::FaultRule shortAnswer;
    shortAnswer.kind = sim::FaultKind::ShortReply;
    shortAnswer.netfn = 0x0A;
    shortAnswer.cmd = 0x23; // Get SDR
    // Only the first eight bytes of the answer are kept, so the read-back sees the wrong byte
    // count.
    shortAnswer.length = 8;
    shortAnswer.skip = 2; // the two reads of the backup ask once each
    shortAnswer.times = 1;
    SdrRig rig("server", {shortAnswer});
    // An empty backup makes the restore a clear alone, which is why the repository ends up empty.
    rig.state.sdr.records.clear();
    rig.start();
    EXPECT_EQ(rig.program(sdrFile(countingRecord(17))), ErrorCode::kSdrWriteFailed);
    EXPECT_EQ(
        rig.out.text(),
        kBackupSaved +
            "Clearing SDR Repository...\n"
            "Writing SDR Record #1    \r\n"
            "Reading SDR Repository.\n"
            "Error, wrong number of bytes read\n"
            "Error, SDR file unsuccessfully written\n"
            "Restoring the SDR repository from SDR-IMBDEVICE-FF-20-20260101T080000.SDR\n"
            "Clearing SDR Repository...\n"
            "The SDR repository was restored and verified: it holds what it held before.\n\n");
    EXPECT_TRUE(rig.state.sdr.records.empty());
}

// The writing stops there; what the repository held before is written back.
TEST(SdrProgram, LengthByteAbove64IsRefusedBeforeAnythingIsSent) {
    SdrRig rig("server");
    const auto before = rig.state.sdr.records;
    rig.start();
    const ErrorCode result =
        rig.program(sdrFile("_SDR_TYPE 01 _REC_LEN 06 00 00 51 01 41 01\n" + countingRecord(20)));
    EXPECT_EQ(result, ErrorCode::kSdrWriteFailed);
    const std::string text = rig.out.text();
    const std::size_t restoring = text.find("Restoring the SDR repository from ");
    ASSERT_NE(restoring, std::string::npos) << text;
    // Only the text before the restore is checked, so the restore's own progress lines cannot
    // satisfy the checks below.
    const std::string run = text.substr(0, restoring);
    // The progress line ends before the error is said.
    EXPECT_NE(run.find("Writing SDR Record #1    \r\nError, invalid Sensor Data Record "
                       "length found\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(run.find("Writing SDR Record #2"), std::string::npos);
    EXPECT_NE(run.find("Error, SDR file unsuccessfully written\n"), std::string::npos);
    // Every Partial Add is the restore's.
    EXPECT_EQ(rig.storage(kPartialAdd).size(), rig.storageFromClear(kPartialAdd).size());
    EXPECT_EQ(rig.storage(kClear).front(), rig.storageFromClear(kClear).front());
    EXPECT_EQ(rig.state.sdr.records, before);
    EXPECT_TRUE(text.ends_with(
        "The SDR repository was restored and verified: it holds what it held before.\n\n"));
}

TEST(SdrProgram, CancelledReservationIsRenewedUpToThreeTimesPerRecord) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> cancellations;
        ErrorCode result;
        std::size_t adds;
        std::size_t records;
    };
    const std::vector<Case> cases = {
        {"once", 1, ErrorCode::kSuccess, 3, 1},
        {"three times", 3, ErrorCode::kSuccess, 5, 1},
        // Four for the record, four for the restore's first record.
        {"always", std::nullopt, ErrorCode::kSdrWriteFailed, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRig rig("server", {partialAddCancelled(c.cancellations)});
        rig.start();
        EXPECT_EQ(rig.program(sdrFile(countingRecord(20))), c.result);
        const auto adds = rig.storage(kPartialAdd);
        EXPECT_EQ(adds.size(), c.adds);
        EXPECT_EQ(rig.state.sdr.records.size(), c.records);
        // Every resend carries the reservation of the Reserve just before it.
        std::uint16_t reservation = 0;
        for (const Bytes& request : rig.bmc().requests) {
            if (request[0] == kStorageRequest && request[1] == kReserve)
                ++reservation;
            if (request[0] == kStorageRequest && request[1] == kPartialAdd) {
                EXPECT_EQ(request[2] | request[3] << 8, reservation);
            }
        }
    }
}

// Without the read-back nothing else would notice: the first failure of the
// clear or the writing is the result, and the programmed mark needs a
// record that was written.
// Without the read-back (/NV) no completion code has been reported yet: a
// write the controller refuses, or a last piece answered without the record
// ID, is named (169) rather than ending the run without a line.
TEST(SdrProgram, WithoutReadBackAClearOrWriteFailureIsTheResult) {
    struct Case {
        const char* name;
        bool eraseNeverEnds;
        std::optional<sim::FaultRule> fault;
        ErrorCode result;
        const char* said;
    };
    // With times left at nullopt, every Partial Add is refused, here with C0h instead of the
    // cancellation code.
    sim::FaultRule refused = partialAddCancelled(std::nullopt);
    refused.cc = 0xC0;
    // A record of 20 bytes goes in two pieces; the second answer holds only
    // its header and completion code.
    sim::FaultRule noRecordId = partialAddCancelled(std::nullopt);
    noRecordId.kind = sim::FaultKind::ShortReply;
    // Three bytes keep netfn, command and completion code but drop the record ID. skip = 1 lets
    // the first piece's answer through whole.
    noRecordId.length = 3;
    noRecordId.skip = 1;
    const Case cases[] = {
        {"clear fails", true, std::nullopt, ErrorCode::kSdrRepositoryClearFailed,
         "Error, failed to clear the SDR repository\n"},
        {"reservation cancelled throughout", false, partialAddCancelled(std::nullopt),
         ErrorCode::kSdrWriteFailed, "Error, SDR file unsuccessfully written\n"},
        {"write refused", false, refused, ErrorCode::kSdrWriteFailed,
         "Error, SDR file unsuccessfully written\n"},
        {"last piece without record ID", false, noRecordId, ErrorCode::kSdrWriteFailed,
         "Error, SDR file unsuccessfully written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRig rig("server");
        if (c.fault)
            rig.state.faults = {*c.fault};
        rig.start();
        rig.eraseNeverEnds(c.eraseNeverEnds);
        // Set after start() but before program(), so the run reads it when it decides whether to
        // read back.
        rig.run().settings.noVerify = true;
        EXPECT_EQ(rig.program(sdrFile(countingRecord(20))), c.result);
        // No case may mark the board programmed, because no record write completed.
        EXPECT_FALSE(rig.run().programmed);
        const std::string shown = rig.out.text();
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        EXPECT_EQ(shown.find("written, but not validated"), std::string::npos);
    }
}

TEST(SdrProgram, EraseThatNeverEndsFailsEachAttemptAndNothingIsWritten) {
    SdrRig rig("server");
    rig.start();
    rig.eraseNeverEnds(true);
    EXPECT_EQ(rig.program(sdrFile(countingRecord(20))), ErrorCode::kSdrWriteFailed);
    const auto clears = rig.storage(kClear);
    std::size_t initiates = 0;
    for (const Bytes& request : clears)
        initiates += request[7] == 0xAA;
    // Four attempts, and four more for the restore.
    EXPECT_EQ(initiates, 8u);
    // Each attempt sends one initiate and twenty polls, 21 requests, so eight attempts make 168.
    EXPECT_EQ(clears.size(), 8u * 21);
    EXPECT_TRUE(rig.storage(kPartialAdd).empty());
    // Each attempt: the 10 s settle of the clear and twenty 500 ms polls.
    EXPECT_GE(rig.elapsedMs(), 8 * (10000.0 + 20 * 500.0));
    const std::string& text = rig.out.text();
    EXPECT_NE(text.find("Clearing SDR Repository...\nError, failed to clear the SDR repository\n"
                        "Reading SDR Repository."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error, SDR file unsuccessfully written\n"
                        "Restoring the SDR repository from "
                        "SDR-IMBDEVICE-FF-20-20260101T080000.SDR\n"
                        "Clearing SDR Repository...\n"
                        "Error, failed to clear the SDR repository\n"
                        "** The SDR repository could not be restored and may be damaged"),
              std::string::npos)
        << text;
}

TEST(SdrProgram, ScriptClearReportsItsOwnFailure) {
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "erase never ends" : "erase completes");
        SdrRig rig("server");
        rig.start();
        ASSERT_FALSE(rig.state.sdr.records.empty());
        rig.eraseNeverEnds(stuck);
        // Called directly as a script would call it, without a file to program. The failure code,
        // kSdrClearFailed, differs from the kSdrRepositoryClearFailed returned by program().
        const ErrorCode result = SDRFile(rig.lib(), rig.proto()).clearSdrRepository();
        EXPECT_EQ(result, stuck ? ErrorCode::kSdrClearFailed : ErrorCode::kSuccess);
        EXPECT_EQ(rig.out.text(),
                  kBackupSaved +
                      (stuck ? "Clearing SDR Repository...\n"
                               "Error, failed to clear the SDR Repository.\n"
                               "** The SDR repository could not be cleared and may be damaged; its "
                               "former\n** records are in SDR-IMBDEVICE-FF-20-20260101T080000.SDR\n"
                               "** (pellam /SDR SDR-IMBDEVICE-FF-20-20260101T080000.SDR loads them "
                               "back).\n\n"
                             : "Clearing SDR Repository...\n"));
        // The backup is written before the clear whether or not the erase completes.
        EXPECT_NE(rig.dos.contents("SDR-IMBDEVICE-FF-20-20260101T080000.SDR"), "");
        // The repository is empty even in the stuck case: the erase removed the records but never
        // reported completion.
        EXPECT_TRUE(rig.state.sdr.records.empty());
        // The erase's settle does not carry over to the next exchange.
        const double before = rig.elapsedMs();
        std::array<std::uint8_t, kMessageBufferSize> response{};
        std::uint16_t length = 0;
        // Get Device ID: app netfn request 06h shifted into the upper six bits gives 18h, and
        // command 01h.
        const std::array<std::uint8_t, 2> getDeviceId{0x18, 0x01};
        EXPECT_EQ(rig.proto().sendRequest(getDeviceId, response, length), ErrorCode::kSuccess);
        EXPECT_LT(rig.elapsedMs() - before, 1000.0);
    }
}

TEST(SdrProgram, CompareOnlyWritesNothing) {
    SdrRig rig("server");
    rig.start();
    const std::string file = sdrFile(countingRecord(30) + countingRecord(12));
    ASSERT_EQ(rig.program(file), ErrorCode::kSuccess);
    const auto written = rig.state.sdr.records;

    rig.run().compareOnly = true;
    // take() empties the output and clearing requests empties the log, so only the compare run is
    // checked below.
    rig.out.take();
    rig.bmc().requests.clear();
    EXPECT_EQ(rig.program(file), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), "Reading SDR Repository..\nSDR file was successfully compared!\n\n");
    EXPECT_FALSE(rig.run().programmed);

    // Flips one bit in the second record's body, which the comparison must catch.
    rig.state.sdr.records[1][7] ^= 0x01;
    rig.out.take();
    EXPECT_EQ(rig.program(file), ErrorCode::kSdrMismatch);
    EXPECT_NE(rig.out.text().find(
                  "Error, SDR file does not match with what was programmed into memory\n"),
              std::string::npos);
    // The mismatch run sends no Clear and no Partial Add.
    EXPECT_TRUE(rig.storage(kClear).empty());
    EXPECT_TRUE(rig.storage(kPartialAdd).empty());
    // Undoing the flip must give back exactly what was written, so the compare runs changed
    // nothing.
    rig.state.sdr.records[1][7] ^= 0x01;
    EXPECT_EQ(rig.state.sdr.records, written);
}

TEST(SdrProgram, ComparisonIgnoresRecordIdsButNotCountOrLength) {
    SdrRig rig("server");
    rig.start();
    const std::string file = sdrFile(countingRecord(30) + countingRecord(12));
    ASSERT_EQ(rig.program(file), ErrorCode::kSuccess);
    rig.run().compareOnly = true;
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer.
        void (*change)(std::vector<Bytes>&);
        ErrorCode result;
    };
    const std::vector<Case> cases = {
        {"other record IDs",
         [](std::vector<Bytes>& records) {
             records[0][0] = 0x40;
             records[1][0] = 0x41;
         },
         ErrorCode::kSuccess},
        {"one record more",
         [](std::vector<Bytes>& records) {
             records.push_back(records[1]);
             records.back()[0] = 0x42;
         },
         ErrorCode::kSdrMismatch},
        {"one record less", [](std::vector<Bytes>& records) { records.pop_back(); },
         ErrorCode::kSdrMismatch},
        {"last byte differs", [](std::vector<Bytes>& records) { records[0].back() ^= 0x80; },
         ErrorCode::kSdrMismatch},
        {"version differs", [](std::vector<Bytes>& records) { records[1][2] = 0x02; },
         ErrorCode::kSdrMismatch},
    };
    const auto written = rig.state.sdr.records;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the written records, so the changes do not add up.
        rig.state.sdr.records = written;
        c.change(rig.state.sdr.records);
        EXPECT_EQ(rig.program(file), c.result);
    }
}

TEST(SdrProgram, NoVerifySkipsTheReadBack) {
    SdrRig rig("server");
    rig.start();
    rig.run().settings.noVerify = true;
    ASSERT_EQ(rig.program(sdrFile(countingRecord(17))), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), kBackupSaved +
                                  "Clearing SDR Repository...\nWriting SDR Record #1    \r\n"
                                  "Sensor Data Records written, but not validated.\n\n");
    // No Get SDR follows the clear, so the repository was never read back.
    EXPECT_TRUE(rig.storageFromClear(kGetSdr).empty());
    EXPECT_EQ(rig.state.sdr.records.size(), 1u);
}

TEST(SdrProgram, FileProblemsAreReportedAndNothingIsSent) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: no file at all
        ErrorCode result;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, ErrorCode::kSdrOpenFailed,
         "Error, failed to open the specified SDR file\n"},
        {"record error", sdrFile(countingRecord(8) + "_SDR_TYPE 01 _REC_LEN 02 00 zz\n"),
         ErrorCode::kParsingSdrFile,
         "Error, invalid Sensor Data Record found, number 2\n"
         "Error, parsing SDR file\n"},
        {"header error", kSdrFileHead + "_SDR _START_ADDR\n", ErrorCode::kExpectedLeftParen,
         "Error, expected a left parenthesis '('\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRig rig("server");
        rig.start();
        const auto before = rig.state.sdr.records;
        ErrorCode result;
        if (c.file)
            result = rig.program(*c.file);
        else
            result = SDRFile(rig.lib(), rig.proto()).programSdrFile("NONE.SDR", {});
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.out.text(), c.output);
        // Every case fails before the backup, so the BMC receives no request at all.
        EXPECT_TRUE(rig.bmc().requests.empty());
        EXPECT_EQ(rig.state.sdr.records, before);
    }
}

} // namespace
} // namespace pellam::test

namespace pellam::test {
namespace {

TEST(SdrProgram, RunLogGetsEachRecordAndTheProgressTexts) {
    SdrRig rig("server");
    rig.start();
    rig.run().runLog =
        rig.dos.open("SDR.TMP", platform::FileMode::Write, platform::Translation::Binary).file;
    ASSERT_NE(rig.run().runLog, nullptr);
    // The quoted 'BMC1' is stored as its ASCII bytes 42 4D 43 31; the ten bytes after _REC_LEN
    // make up the whole record.
    ASSERT_EQ(rig.program(sdrFile("_SDR_TYPE 12 _REC_LEN 0A 00 00 51 12 05 C4 'BMC1'\n" +
                                  countingRecord(6))),
              ErrorCode::kSuccess);
    // Releasing the log closes it, so its contents can be read back.
    rig.run().runLog.reset();
    const std::string log = rig.dos.contents("SDR.TMP");
    const std::string zeros =
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   ................\n";
    EXPECT_EQ(log, kBackupSaved +
                       "Clearing SDR Repository...\n"
                       "Writing SDR Record #1\n"
                       "\n"
                       " 00 00 51 12 05 C4 42 4D 43 31 00 00 00 00 00 00   ..Q...BMC1......\n" +
                       zeros + zeros + zeros +
                       "\n"
                       "Writing SDR Record #2\n"
                       "\n"
                       " 00 00 51 02 01 0F 00 00 00 00 00 00 00 00 00 00   ..Q.............\n" +
                       zeros + zeros + zeros +
                       "\n"
                       "Reading SDR Repository.\n"
                       "SDR file was successfully written!\n\n");
}

} // namespace
} // namespace pellam::test

namespace pellam::test {
namespace {

// The /SDR mode's repository object shows in the allocation trace, around
// all of its output.
TEST(SdrProgram, TheProgrammingModeTracesItsRepositoryObject) {
    for (const bool traced : {true, false}) {
        SCOPED_TRACE(traced);
        SdrRig rig("server");
        rig.start();
        rig.run().settings.allocationTrace = traced;
        rig.dos.put("TEST.SDR", sdrFile(countingRecord(17)));
        EXPECT_EQ(runSdrProgramming(rig.lib(), rig.proto(), "TEST.SDR"), ErrorCode::kSuccess);
        EXPECT_EQ(rig.state.sdr.records.size(), 1u);
        const std::string& text = rig.out.text();
        if (!traced) {
            EXPECT_EQ(text.find("llocating"), std::string::npos);
            continue;
        }
        const std::string allocating =
            formatText("Allocating 0x%04zX bytes at address ", sizeof(SDRFile));
        // rfind at position 0 checks that the text starts with the allocation line.
        ASSERT_EQ(text.rfind(allocating, 0), 0u) << text;
        const std::size_t firstEnd = text.find('\n');
        // The address is taken from the allocation line so the deallocation can be checked against
        // the same object.
        const std::string address = text.substr(allocating.size(), firstEnd - allocating.size());
        // The line right after the allocation is the backup, so the object exists before any
        // output of the run.
        EXPECT_EQ(text.substr(firstEnd + 1, text.find('\n', firstEnd + 1) - firstEnd),
                  kBackupSaved);
        EXPECT_TRUE(text.ends_with(
            "SDR file was successfully written!\n\n" +
            formatText("Deallocating 0x%04zX bytes at address ", sizeof(SDRFile)) + address + "\n"))
            << text;
    }
}

} // namespace
} // namespace pellam::test
