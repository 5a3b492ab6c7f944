/*
 * Programs TBL and PEF description files into the simulated board of MbmcRig and checks what
 * reaches it. Each test puts a file into the rig's in-memory DOS layer, calls start(), runs
 * CTBLFile::programTblFile or CPEFFile::programPefFile, then compares the simulated mBMC memory or
 * PEF configuration, the recorded requests and the console text. The failure tests also check
 * where the run stops and which records never went out.
 */
#include "table_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::byteTokens;
using test::MbmcRig;
using test::pefFile;
using test::tblFile;

constexpr std::uint8_t kAppNetFn = 0x06;
constexpr std::uint8_t kMasterWriteRead = 0x52;
constexpr std::uint8_t kPefRequest = 0x10;
constexpr std::uint8_t kSetPefParameters = 0x12;

// With no names, tagged records such as 'Rack#' and 'SRV#' are skipped, as the first test and the
// "tag not named" case show.
const std::vector<std::string> kNoNames;

// Master Write-Read requests that write mBMC memory outside the
// configuration block: bus 12h, slave 00h, read count 0, address, data.
std::vector<Bytes> tableWrites(const test::RecordingBmc& bmc) {
    // More than 7 bytes means at least one data byte after the address, which sits at index 5 (low
    // byte) and index 6 (high byte), the order the refusal rule below uses for 0204h. The slave
    // byte at index 3 is not checked.
    std::vector<Bytes> writes;
    for (const Bytes& r : bmc.requests)
        if (r.size() > 7 && r[0] == 0x18 && r[1] == kMasterWriteRead && r[2] == 0x12 && r[4] == 0 &&
            !(r[5] == test::kConfigByte && r[6] == 0))
            writes.push_back(r);
    return writes;
}

// The tagged record is skipped and takes no address: 8 bytes fill 01FC..0203, the next written
// record starts at 0204, and 0204 + 5 = 0209 for the last one.
TEST(TblProgramTest, RecordsFollowEachOtherFromTheStartAddress) {
    MbmcRig rig("mbmc");
    rig.dos.put("BOARD.TBL", tblFile("_REC_LEN 08 11 12 13 14 15 16 17 18\n"
                                     "_REC_LEN 05 _SDR_TAG 'Rack#' 99 99 99 99 99\n"
                                     "_REC_LEN 05 21 22 23 24 25\n"
                                     "_REC_LEN 06 31 32 33 34 35 36\n"));
    rig.start();
    const Bytes before = rig.state.mbmc.memory;
    CTBLFile table(rig.lib(), rig.proto());
    ASSERT_EQ(table.programTblFile("BOARD.TBL", kNoNames), ErrorCode::kSuccess);
    EXPECT_EQ(rig.memory(0x01FC, 8), (Bytes{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
    EXPECT_EQ(rig.memory(0x0204, 5), (Bytes{0x21, 0x22, 0x23, 0x24, 0x25}));
    EXPECT_EQ(rig.memory(0x0209, 6), (Bytes{0x31, 0x32, 0x33, 0x34, 0x35, 0x36}));
    // Nothing else changed but the protection bit the unlock cleared.
    Bytes after = rig.state.mbmc.memory;
    // The three written records span 01FC up to 020F exclusive, 8 + 5 + 6 = 19 bytes; putting them
    // and the config byte back leaves any other change visible to the comparison.
    std::copy(before.begin() + 0x01FC, before.begin() + 0x020F, after.begin() + 0x01FC);
    after[test::kConfigByte] = before[test::kConfigByte];
    EXPECT_EQ(after, before);
    EXPECT_EQ(rig.state.mbmc.memory[test::kConfigByte] & kMbmcProtectedBit, 0);
    // Only written records are numbered, so four records give three lines; each ends in a carriage
    // return so the next one overwrites it on the console.
    EXPECT_EQ(rig.out.text(), "Writing TBL Record #1    \rWriting TBL Record #2    \r"
                              "Writing TBL Record #3    \r\n"
                              "TBL file was successfully written!\n\n");
    EXPECT_TRUE(table.records().empty()); // released afterwards
}

// The 6-byte first record ends at 0302, so the second starts at 02FD + 6 = 0303: the low byte FDh
// + 6 = 103h carries into the high byte.
TEST(TblProgramTest, AddressesCarryIntoTheHighByte) {
    MbmcRig rig("mbmc");
    rig.dos.put("BOARD.TBL",
                tblFile("_REC_LEN 06 01 02 03 04 05 06\n_REC_LEN 05 0A 0B 0C 0D 0E\n", "02FD"));
    rig.start();
    CTBLFile table(rig.lib(), rig.proto());
    ASSERT_EQ(table.programTblFile("BOARD.TBL", kNoNames), ErrorCode::kSuccess);
    const std::vector<Bytes> writes = tableWrites(rig.bmc());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(Bytes(writes[1].begin() + 5, writes[1].begin() + 7), (Bytes{0x03, 0x03}));
    EXPECT_EQ(rig.memory(0x0303, 5), (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));
}

TEST(TblProgramTest, AFailedWriteStopsTheTableWithItsMessage) {
    // The mBMC refuses every write at 0204h.
    sim::FaultRule refuse;
    refuse.kind = sim::FaultKind::CompletionCode;
    refuse.netfn = kAppNetFn;
    refuse.cmd = kMasterWriteRead;
    // Bus 12h, slave 00h, read count 0, then address 0204h low byte first, which is where record 2
    // begins.
    refuse.dataPrefix = {0x12, 0x00, 0x00, 0x04, 0x02};
    MbmcRig rig("mbmc", {refuse});
    rig.dos.put("BOARD.TBL", tblFile("_REC_LEN 08 11 12 13 14 15 16 17 18\n"
                                     "_REC_LEN 05 21 22 23 24 25\n"
                                     "_REC_LEN 05 31 32 33 34 35\n"));
    rig.start();
    CTBLFile table(rig.lib(), rig.proto());
    EXPECT_EQ(table.programTblFile("BOARD.TBL", kNoNames), ErrorCode::kBmcFlashFailed);
    EXPECT_EQ(rig.memory(0x01FC, 8), (Bytes{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
    // Records 2 and 3 would fill 0204..020D; all ten bytes stay 0xFF, so nothing is written after
    // the refusal.
    EXPECT_EQ(rig.memory(0x0204, 10), Bytes(10, 0xFF));
    EXPECT_EQ(rig.out.text(), "Writing TBL Record #1    \rWriting TBL Record #2    \r\n"
                              "Error, BMC flash operation failed\n");
}

// With a password stored in mBMC memory and "q" typed at the keyboard, the unlock is expected to
// fail: memory is unchanged, no table write is sent and no progress line is printed.
TEST(TblProgramTest, AnUnlockFailureEndsTheTableWithItsCode) {
    MbmcRig rig("mbmc");
    const Bytes secret = test::passwordField("Sesame");
    std::copy(secret.begin(), secret.end(), rig.state.mbmc.memory.begin() + test::kPasswordStart);
    rig.keyboard.type("q\r");
    rig.dos.put("BOARD.TBL", tblFile("_REC_LEN 05 21 22 23 24 25\n"));
    rig.start();
    const Bytes before = rig.state.mbmc.memory;
    CTBLFile table(rig.lib(), rig.proto());
    EXPECT_EQ(table.programTblFile("BOARD.TBL", kNoNames), ErrorCode::kBmcFlashFailed);
    EXPECT_EQ(rig.state.mbmc.memory, before);
    EXPECT_TRUE(tableWrites(rig.bmc()).empty());
    EXPECT_NE(rig.out.text().find("Error, BMC flash operation failed\n"), std::string::npos);
    EXPECT_EQ(rig.out.text().find("Writing TBL Record"), std::string::npos);
}

// Length 7 is rejected while parsing, before any request goes out: even the valid first record is
// not written and the BMC sees nothing.
TEST(TblProgramTest, ALengthOfSevenWritesNothing) {
    MbmcRig rig("mbmc");
    rig.dos.put("BOARD.TBL",
                tblFile("_REC_LEN 05 21 22 23 24 25\n_REC_LEN 07" + byteTokens(7) + "\n"));
    rig.start();
    const Bytes before = rig.state.mbmc.memory;
    CTBLFile table(rig.lib(), rig.proto());
    EXPECT_EQ(table.programTblFile("BOARD.TBL", kNoNames), ErrorCode::kParsingTblFile);
    EXPECT_EQ(rig.state.mbmc.memory, before);
    EXPECT_TRUE(rig.bmc().requests.empty());
}

// PEF control (parameter 1), an event filter table entry (parameter 6, set
// 3) and a tagged alert policy entry (parameter 9, set 2).
constexpr std::string_view kPefRecords =
    "_REC_LEN 02 01 0F\n"
    "_REC_LEN 16 06 03 80 01 01 00 FF FF 20 00 FF 01 FF 00 FF FF 00 00 00 00 00 00\n"
    "_REC_LEN 05 _SDR_TAG 'SRV#' 09 02 18 01 00\n";

// The second record, length 16h = 22, is selector 06, set 03 and 20 data bytes. The tagged third
// is sent only when the names hold "SRV1", and then set 2 of parameter 9 gets the 3 bytes after
// selector and set.
TEST(PefProgramTest, RecordsReachThePefConfiguration) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        bool policyWritten;
    };
    for (const Case& c : {Case{"tag selected", {"SRV1"}, true}, Case{"tag not named", {}, false}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("server");
        rig.dos.put("EVENTS.PEF", pefFile(kPefRecords));
        rig.start();
        CPEFFile pef(rig.lib(), rig.proto());
        ASSERT_EQ(pef.programPefFile("EVENTS.PEF", c.names), ErrorCode::kSuccess);
        const sim::PefConfig& config = rig.state.pef;
        EXPECT_EQ(config.parameters.at(1), Bytes{0x0F});
        ASSERT_EQ(config.sets.count({6, 3}), 1u);
        EXPECT_EQ(config.sets.at({6, 3}),
                  (Bytes{0x80, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0x20, 0x00, 0xFF, 0x01,
                         0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
        EXPECT_EQ(config.sets.count({9, 2}), c.policyWritten ? 1u : 0u);
        if (c.policyWritten) {
            EXPECT_EQ(config.sets.at({9, 2}), (Bytes{0x18, 0x01, 0x00}));
        }
        const std::size_t sent = c.policyWritten ? 3 : 2;
        EXPECT_EQ(rig.bmc().count(kPefRequest, kSetPefParameters), sent);
        std::string expected;
        for (std::size_t i = 1; i <= sent; ++i)
            expected += "Writing PEF Record #" + std::to_string(i) + "    \r";
        EXPECT_EQ(rig.out.text(), expected + "\nPEF file was successfully written!\n\n");
    }
}

// Each case sits between records for parameters 61h and 62h, so 61h is written and 62h never is. A
// request is two bytes longer than its record, so 63 bytes (3Fh) make 65 and fail, while 62 bytes
// fit in the next test.
TEST(PefProgramTest, ARecordThatCannotBeSentStopsTheWriting) {
    struct Case {
        const char* name;
        std::string record;
    };
    for (const Case& c : {
             Case{"70 bytes", "_REC_LEN 46 60" + byteTokens(69)},
             Case{"64 bytes: a 66-byte request", "_REC_LEN 40 60" + byteTokens(63)},
             Case{"63 bytes: a 65-byte request", "_REC_LEN 3F 60" + byteTokens(62)},
             Case{"read-only parameter", "_REC_LEN 02 05 00"},
             Case{"no parameter selector", "_REC_LEN 00"},
         }) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("server");
        rig.dos.put("EVENTS.PEF",
                    pefFile("_REC_LEN 02 61 5A\n" + c.record + "\n_REC_LEN 02 62 A5\n"));
        rig.start();
        CPEFFile pef(rig.lib(), rig.proto());
        EXPECT_EQ(pef.programPefFile("EVENTS.PEF", kNoNames), ErrorCode::kPefWriteFailed);
        EXPECT_EQ(rig.state.pef.parameters[0x61], Bytes{0x5A});
        EXPECT_EQ(rig.state.pef.parameters.count(0x62), 0u); // the third record is not sent
        EXPECT_EQ(rig.out.text(), "Writing PEF Record #1    \rWriting PEF Record #2    \r\n"
                                  "Error, PEF write failure\n");
    }
}

// 3Eh = 62 bytes: selector 60h plus 61 data bytes, a 64-byte request.
TEST(PefProgramTest, TheLongestRecordOneRequestCarriesIsSent) {
    MbmcRig rig("server");
    rig.dos.put("EVENTS.PEF", pefFile("_REC_LEN 3E 60" + byteTokens(61) + "\n"));
    rig.start();
    CPEFFile pef(rig.lib(), rig.proto());
    ASSERT_EQ(pef.programPefFile("EVENTS.PEF", kNoNames), ErrorCode::kSuccess);
    ASSERT_EQ(rig.state.pef.parameters.count(0x60), 1u);
    EXPECT_EQ(rig.state.pef.parameters.at(0x60).size(), 61u);
}

TEST(PefProgramTest, AnMbmcRefusalOverTheSmbusStopsTheWriting) {
    MbmcRig rig("mbmc");
    rig.dos.put("EVENTS.PEF", pefFile("_REC_LEN 02 61 5A\n_REC_LEN 02 08 00\n_REC_LEN 02 62 A5\n"));
    rig.start();
    CPEFFile pef(rig.lib(), rig.proto());
    EXPECT_EQ(pef.programPefFile("EVENTS.PEF", kNoNames), ErrorCode::kPefWriteFailed);
    EXPECT_EQ(rig.state.pef.parameters[0x61], Bytes{0x5A});
    EXPECT_EQ(rig.state.pef.parameters.count(0x62), 0u);
    EXPECT_NE(rig.out.text().find("Error, PEF write failure\n"), std::string::npos);
}

} // namespace
} // namespace pellam
