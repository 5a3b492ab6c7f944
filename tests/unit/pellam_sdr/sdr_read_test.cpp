// Reading the repository back through the transport from the simulated BMC.
#include "../pellam_on_sim/sim_rig.h"
#include "sdr/sdr_file.h"

#include <gtest/gtest.h>

namespace pellam::test {
namespace {

// A record of `total` bytes: ID, version 51h, type, body length, then a
// counting body.
Bytes makeRecord(std::uint16_t id, std::uint8_t type, std::size_t total) {
    Bytes record{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0x51,
                 type, static_cast<std::uint8_t>(total - 5)};
    for (std::size_t i = 5; i < total; ++i)
        record.push_back(static_cast<std::uint8_t>(i * 7));
    return record;
}

// Copies only the record's stored length, leaving out any buffer bytes after it.
Bytes storedBytes(const SdrRecord& record) {
    return Bytes(record.bytes.begin(),
                 record.bytes.begin() + static_cast<std::ptrdiff_t>(record.storedLength()));
}

sim::MachineState withRecords(std::vector<Bytes> records) {
    sim::MachineState state;
    // The preset provides the rest of the machine; the repository is then replaced by the given
    // records.
    EXPECT_TRUE(sim::makePreset("server", state));
    state.sdr.records = std::move(records);
    return state;
}

TEST(SdrRead, ReadsEveryRecordWholeInBothFormats) {
    // The sizes 64, 17, 21 and 69 take one or more pieces each, so some records end within a
    // piece.
    const std::vector<Bytes> records = {makeRecord(1, 0x01, 64), makeRecord(2, 0x12, 17),
                                        makeRecord(3, 0x02, 21), makeRecord(4, 0xC0, 69)};
    for (const bool newFormat : {false, true}) {
        SCOPED_TRACE(newFormat ? "new format" : "old format");
        SimRig rig(withRecords(records));
        rig.run().bmc.newFormat = newFormat;
        SDRFile sdr(rig.lib(), rig.proto());
        ASSERT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess);
        ASSERT_EQ(sdr.repositoryRecords().size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(storedBytes(sdr.repositoryRecords()[i]), records[i]);
            EXPECT_EQ(sdr.repositoryRecords()[i].type, records[i][3]);
        }
        // A dot after the 1st and the 4th record.
        EXPECT_EQ(rig.out.text(), "..");
        // A successful read leaves completion-code reporting enabled.
        EXPECT_EQ(rig.proto().state().ccReporting.state(), CompletionCodeReporting::State::Enabled);
    }
}

TEST(SdrRead, EmptyRepositoryIsNoErrorAndIsLookedAtAgainLater) {
    SimRig rig(withRecords({}));
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess);
    EXPECT_TRUE(sdr.repositoryRecords().empty());
    // An empty repository switches reporting to RepositoryEmpty, yet the read still succeeds.
    EXPECT_EQ(rig.out.text(), "\nNo Sensor Data Records found on the server \n");
    EXPECT_EQ(rig.proto().state().ccReporting.state(),
              CompletionCodeReporting::State::RepositoryEmpty);

    rig.state.sdr.records.push_back(makeRecord(1, 0x12, 20));
    // The same object reads again and finds the record added since, so an empty result is not
    // kept.
    EXPECT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess);
    EXPECT_EQ(sdr.repositoryRecords().size(), 1u);
}

TEST(SdrRead, FailuresGiveTheirCodes) {
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        sim::FaultRule rule;
        ErrorCode expected;
    };
    sim::FaultRule shortFirst = fault(sim::FaultKind::ShortReply, 0x0A, 0x23);
    // The first Get SDR answer is cut to 12 bytes, giving kWrongByteCount.
    shortFirst.length = 12;
    sim::FaultRule shortRest = shortFirst;
    // The first answer passes and the second is cut, so the error comes from inside a record:
    // kReadingSdrRecord.
    shortRest.skip = 1;
    sim::FaultRule laterFails = fault(sim::FaultKind::CompletionCode, 0x0A, 0x23);
    // The first 30-byte record passes whole, then the next Get SDR is refused.
    laterFails.skip = 2; // two pieces of the first record pass
    const Bytes tooLong = [] {
        Bytes record = makeRecord(1, 0x01, 40);
        // A length byte of 65 is above 64, so the read stops with kSdrRecordLength.
        record[4] = 65;
        return record;
    }();
    const std::vector<Case> cases = {
        {"reservation refused",
         {makeRecord(1, 1, 40)},
         fault(sim::FaultKind::CompletionCode, 0x0A, 0x22),
         ErrorCode::kBmcResponseFailed},
        {"short first piece", {makeRecord(1, 1, 40)}, shortFirst, ErrorCode::kWrongByteCount},
        {"short later piece", {makeRecord(1, 1, 40)}, shortRest, ErrorCode::kReadingSdrRecord},
        {"length byte above 64",
         {tooLong},
         fault(sim::FaultKind::CompletionCode, 0x0A, 0x99),
         ErrorCode::kSdrRecordLength},
        {"Get SDR refused after a record was read",
         {makeRecord(1, 1, 30), makeRecord(2, 1, 30)},
         laterFails,
         ErrorCode::kBmcResponseFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MachineState state = withRecords(c.records);
        state.faults = {c.rule};
        SimRig rig(std::move(state));
        SDRFile sdr(rig.lib(), rig.proto());
        EXPECT_EQ(sdr.readSdrRepository(0x0000), c.expected);
    }
}

} // namespace
} // namespace pellam::test

namespace pellam::test {
namespace {

// Next-record IDs that lead back to a record already read end the walk
// instead of reading forever.
TEST(SdrRead, ALoopInTheNextRecordIdsEndsTheWalk) {
    // Both records carry ID 1.
    SimRig rig(withRecords({makeRecord(1, 0x12, 20), makeRecord(1, 0x12, 24)}));
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess);
    // 0000h gives the first record (next: 0001h); 0001h gives it again and
    // names 0001h once more, which was asked for already.
    EXPECT_EQ(sdr.repositoryRecords().size(), 2u);
}

} // namespace
} // namespace pellam::test
