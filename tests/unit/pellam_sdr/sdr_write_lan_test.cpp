// Writing the repository over the network: one reservation for the whole
// writing, Partial Add pieces as large as the message buffer holds, halved
// when the BMC refuses the size; the repository then holds the file's
// records as on a local interface. The simulated BMC stands behind a driver
// that says it is remote.
#include "../support/remote_bmc.h"
#include "sdr_files.h"
#include "sdr_rig.h"

#include <gtest/gtest.h>

namespace pellam::test {
namespace {

constexpr std::uint8_t kReserve = 0x22;
constexpr std::uint8_t kAddSdr = 0x24;
constexpr std::uint8_t kPartialAdd = 0x25;

// The same description file programmed over a local interface and over the
// network; `adjust` stands in front of the remote BMC.
struct WriteRig {
    explicit WriteRig(bool remote, std::vector<sim::FaultRule> faults = {})
        : rig("server", std::move(faults)) {
        rig.start();
        bmc.emplace(rig.bmc());
        if (remote)
            rig.run().bmcMachine->ipmi = &*bmc;
        proto.emplace(rig.run());
    }
    ErrorCode program(const std::string& text) {
        rig.dos.put("TEST.SDR", text);
        return SDRFile(rig.lib(), *proto).programSdrFile("TEST.SDR", {});
    }
    // The record bytes each Partial Add carried.
    std::vector<int> pieces() {
        std::vector<int> found;
        for (const Bytes& request : rig.storage(kPartialAdd))
            found.push_back(static_cast<int>(request.size()) - 8);
        return found;
    }

    SdrRig rig;
    std::optional<sim_test::RemoteBmc> bmc;
    std::optional<CProto> proto;
};

const std::string kFile = sdrFile(countingRecord(60) + countingRecord(17) + countingRecord(40));

TEST(SdrWriteLan, OneReservationAndLargePiecesWriteTheSameRecords) {
    WriteRig local(false);
    ASSERT_EQ(local.program(kFile), ErrorCode::kSuccess) << local.rig.out.text();
    WriteRig lan(true);
    ASSERT_EQ(lan.program(kFile), ErrorCode::kSuccess) << lan.rig.out.text();
    EXPECT_EQ(lan.rig.state.sdr.records, local.rig.state.sdr.records);
    EXPECT_EQ(lan.rig.out.text(), local.rig.out.text());
    // 56 record bytes a piece: 60 = 56 + 4, 17 and 40 whole.
    EXPECT_EQ(lan.pieces(), (std::vector<int>{56, 4, 17, 40}));
    // After the backup: one for the clear, one for the whole writing, one
    // for the read-back pass (locally: one per record for the writing and
    // the read-back).
    EXPECT_EQ(lan.rig.storageFromClear(kReserve).size(), 3u);
    EXPECT_EQ(local.rig.storageFromClear(kReserve).size(), 7u);
}

TEST(SdrWriteLan, ARefusedSizeIsHalvedAndThePieceSentAgain) {
    for (const std::uint8_t refusal : {0xC7, 0xC8, 0xCA, 0xFF}) {
        SCOPED_TRACE(refusal);
        WriteRig lan(true);
        // A BMC that takes at most 20 record bytes a Partial Add.
        lan.rig.bmc().adjust = [refusal](std::span<const std::uint8_t> request,
                                         sim::BmcReply& reply) {
            if (request.size() > 8 + 20 && request[1] == kPartialAdd)
                reply.bytes = {0x2C, kPartialAdd, refusal};
        };
        WriteRig local(false);
        ASSERT_EQ(local.program(kFile), ErrorCode::kSuccess);
        ASSERT_EQ(lan.program(kFile), ErrorCode::kSuccess) << lan.rig.out.text();
        EXPECT_EQ(lan.rig.state.sdr.records, local.rig.state.sdr.records);
        // 56 and 28 refused, then 16 for the rest of the writing: 60 = 3 x 16
        // + 12, 17 = 16 + 1, 40 = 2 x 16 + 8.
        EXPECT_EQ(lan.pieces(), (std::vector<int>{56, 28, 16, 16, 16, 12, 16, 1, 16, 16, 8}));
        EXPECT_EQ(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
    }
}

TEST(SdrWriteLan, ACancelledReservationIsTakenAgainAndKept) {
    WriteRig local(false);
    ASSERT_EQ(local.program(kFile), ErrorCode::kSuccess);
    // The third Partial Add (the second record's only piece) is refused
    // with C5h once, before the BMC takes it.
    sim::FaultRule cancelled;
    cancelled.netfn = 0x0A;
    cancelled.cmd = kPartialAdd;
    cancelled.cc = 0xC5;
    cancelled.skip = 2;
    cancelled.times = 1;
    WriteRig lan(true, {cancelled});
    ASSERT_EQ(lan.program(kFile), ErrorCode::kSuccess) << lan.rig.out.text();
    EXPECT_EQ(lan.rig.state.sdr.records, local.rig.state.sdr.records);
    const auto sent = lan.rig.storage(kPartialAdd);
    ASSERT_EQ(sent.size(), 5u);
    const auto reservation = [&sent](std::size_t i) {
        return Bytes(sent[i].begin() + 2, sent[i].begin() + 4);
    };
    // The piece is sent again with a new reservation, which the third
    // record's piece keeps; the first record's pieces shared the first.
    EXPECT_EQ(Bytes(sent[2].begin() + 4, sent[2].end()), Bytes(sent[3].begin() + 4, sent[3].end()));
    EXPECT_EQ(reservation(0), reservation(1));
    EXPECT_EQ(reservation(1), reservation(2));
    EXPECT_NE(reservation(2), reservation(3));
    EXPECT_EQ(reservation(3), reservation(4));
}

// A BMC drops the record it was given in pieces when the reservation is
// cancelled: past the first piece the record starts again, from offset 0
// with record ID 0000h, under a new reservation.
TEST(SdrWriteLan, ACancelledReservationPastTheFirstPieceStartsTheRecordAgain) {
    WriteRig local(false);
    ASSERT_EQ(local.program(kFile), ErrorCode::kSuccess);
    sim::FaultRule cancelled;
    cancelled.netfn = 0x0A;
    cancelled.cmd = kPartialAdd;
    cancelled.cc = 0xC5;
    cancelled.skip = 1; // the first record's second piece (4 bytes at 56)
    cancelled.times = 1;
    WriteRig lan(true, {cancelled});
    ASSERT_EQ(lan.program(kFile), ErrorCode::kSuccess) << lan.rig.out.text();
    EXPECT_EQ(lan.rig.state.sdr.records, local.rig.state.sdr.records);
    EXPECT_EQ(lan.pieces(), (std::vector<int>{56, 4, 56, 4, 17, 40}));
    const auto sent = lan.rig.storage(kPartialAdd);
    ASSERT_EQ(sent.size(), 6u);
    // Record ID and offset of the piece after the refusal: 0000h, 0.
    EXPECT_EQ(Bytes(sent[2].begin() + 4, sent[2].begin() + 7), (Bytes{0x00, 0x00, 0x00}));
    EXPECT_NE(Bytes(sent[1].begin() + 2, sent[1].begin() + 4),
              Bytes(sent[2].begin() + 2, sent[2].begin() + 4));
}

TEST(SdrWriteLan, ARefusalThatIsNotASizeFailsTheWriting) {
    struct Case {
        const char* name;
        std::uint8_t code;
        std::size_t above; // refused when the piece carries more bytes
    };
    const Case cases[] = {
        {"not a size", 0xC0, 0},
        {"the local size refused", 0xCA, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRig lan(true);
        lan.rig.bmc().adjust = [&c](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
            if (request.size() > 8 + c.above && request[1] == kPartialAdd)
                reply.bytes = {0x2C, kPartialAdd, c.code};
        };
        EXPECT_NE(lan.program(kFile), ErrorCode::kSuccess);
        EXPECT_NE(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
        EXPECT_EQ(lan.rig.out.text().find("successfully written!"), std::string::npos);
    }
}

// A BMC without Partial Add SDR (C1h) gets every record whole with Add SDR,
// after the one refused piece; when Add SDR is refused too, the writing
// fails and says so.
TEST(SdrWriteLan, WithoutPartialAddTheRecordsGoWholeWithAddSdr) {
    struct Case {
        const char* name;
        bool addRefused;
    };
    for (const Case c : {Case{"Add SDR taken", false}, Case{"Add SDR refused", true}}) {
        SCOPED_TRACE(c.name);
        WriteRig lan(true);
        lan.rig.bmc().adjust = [&c](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
            if (request[1] == kPartialAdd || (c.addRefused && request[1] == kAddSdr))
                reply.bytes = {0x2C, request[1], 0xC1};
        };
        const ErrorCode result = lan.program(kFile);
        if (c.addRefused) {
            // The first record fails both ways; the restore of the backup
            // (a writing of its own) tries the same and fails the same.
            EXPECT_NE(result, ErrorCode::kSuccess);
            EXPECT_EQ(lan.rig.storage(kPartialAdd).size(), 2u);
            EXPECT_EQ(lan.rig.storage(kAddSdr).size(), 2u);
            EXPECT_NE(lan.rig.out.text().find("Error"), std::string::npos);
            EXPECT_EQ(lan.rig.out.text().find("successfully written!"), std::string::npos);
            EXPECT_NE(lan.rig.out.text().find("** The SDR repository could not be restored"),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(lan.rig.storage(kPartialAdd).size(), 1u);
        ASSERT_EQ(result, ErrorCode::kSuccess) << lan.rig.out.text();
        WriteRig local(false);
        ASSERT_EQ(local.program(kFile), ErrorCode::kSuccess);
        EXPECT_EQ(lan.rig.state.sdr.records, local.rig.state.sdr.records);
        const auto added = lan.rig.storage(kAddSdr);
        ASSERT_EQ(added.size(), 3u);
        // Each request carries a whole record, header and body (60, 17
        // and 40 bytes), after the NetFn and command.
        EXPECT_EQ(added[0].size(), 2u + 60u);
        EXPECT_EQ(added[1].size(), 2u + 17u);
        EXPECT_EQ(added[2].size(), 2u + 40u);
    }
}

} // namespace
} // namespace pellam::test
