// Reading the repository over the network: one reservation per pass, large
// pieces, a smaller piece when the BMC refuses the size, a new reservation
// when the BMC cancels it. The simulated BMC stands behind a driver that
// says it is remote.
#include "../pellam_on_sim/sim_rig.h"
#include "../support/remote_bmc.h"
#include "sdr/sdr_file.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pellam::test {
namespace {

constexpr std::uint8_t kStorage = 0x28;
constexpr std::uint8_t kReserveSdr = 0x22;
constexpr std::uint8_t kGetSdr = 0x23;

using sim_test::RemoteBmc;

Bytes makeRecord(std::uint16_t id, std::uint8_t type, std::size_t total) {
    Bytes record{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0x51,
                 type, static_cast<std::uint8_t>(total - 5)};
    for (std::size_t i = 5; i < total; ++i)
        record.push_back(static_cast<std::uint8_t>(i * 7));
    return record;
}

const std::vector<Bytes> kRecords = {makeRecord(1, 0x01, 64), makeRecord(2, 0x12, 17),
                                     makeRecord(3, 0x02, 21), makeRecord(4, 0xC0, 69)};

// A BMC with a larger message buffer than the simulated one (which answers
// at most 29 data bytes): Get SDR answers of up to `largest` record bytes
// come from kRecords; a larger count gets `refusal`. The simulated BMC's own
// refusals other than the size (a cancelled reservation) stand.
sim_test::RecordingBmc::ReplyAdjuster largerBuffer(int largest, std::uint8_t refusal = 0xCA) {
    return [largest, refusal](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
        if (request.size() != 8 || request[1] != kGetSdr ||
            (reply.bytes.size() == 3 && reply.bytes[2] != 0xCA))
            return;
        // Record ID 0000h asks for the first record.
        const std::size_t id = request[4] | (request[5] << 8);
        const std::size_t index = id == 0 ? 0 : id - 1;
        const std::size_t offset = request[6];
        if (request[7] > largest) {
            reply.bytes = {0x2C, kGetSdr, refusal};
            return;
        }
        const Bytes& record = kRecords.at(index);
        const std::size_t count = std::min<std::size_t>(request[7], record.size() - offset);
        const std::uint16_t next = index + 1 < kRecords.size() ? index + 2 : 0xFFFF;
        reply.bytes = {0x2C, kGetSdr, 0x00, static_cast<std::uint8_t>(next & 0xFF),
                       static_cast<std::uint8_t>(next >> 8)};
        reply.bytes.insert(reply.bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset),
                           record.begin() + static_cast<std::ptrdiff_t>(offset + count));
    };
}

// How a BMC with a 59-byte buffer answers a read past a record's end.
enum class PastEnd : std::uint8_t { Padded, Refused };

sim_test::RecordingBmc::ReplyAdjuster pastTheEnd(PastEnd answer) {
    const auto larger = largerBuffer(59);
    return [answer, larger](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
        larger(request, reply);
        if (request.size() != 8 || request[1] != kGetSdr || reply.bytes.size() <= 3)
            return;
        const std::size_t got = reply.bytes.size() - 5;
        if (got >= request[7])
            return;
        if (answer == PastEnd::Refused)
            reply.bytes = {0x2C, kGetSdr, 0xCA};
        else // six bytes after the record (ipmi_sim's are zeros)
            reply.bytes.resize(std::min<std::size_t>(5 + request[7], reply.bytes.size() + 6), 0xEE);
    };
}

struct RemoteRig {
    RemoteRig() : rig(state()), remote(rig.bmc()), proto(attach(rig, remote)) {
        rig.run().bmc.newFormat = true;
    }
    // The transport object takes the machine as it is when made.
    static RunContext& attach(SimRig& rig, RemoteBmc& remote) {
        rig.run().bmcMachine->ipmi = &remote;
        return rig.run();
    }
    static sim::MachineState state() {
        sim::MachineState made;
        EXPECT_TRUE(sim::makePreset("server", made));
        made.sdr.records = kRecords;
        return made;
    }
    // Reads the repository and checks every record came back whole.
    void readsAll() {
        SDRFile sdr(rig.lib(), proto);
        ASSERT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess) << rig.out.text();
        ASSERT_EQ(sdr.repositoryRecords().size(), kRecords.size());
        for (std::size_t i = 0; i < kRecords.size(); ++i) {
            const SdrRecord& got = sdr.repositoryRecords()[i];
            EXPECT_EQ(Bytes(got.bytes.begin(),
                            got.bytes.begin() + static_cast<std::ptrdiff_t>(got.storedLength())),
                      kRecords[i]);
            // Nothing after the record.
            EXPECT_TRUE(
                std::all_of(got.bytes.begin() + static_cast<std::ptrdiff_t>(got.storedLength()),
                            got.bytes.end(), [](std::uint8_t b) { return b == 0; }));
        }
        EXPECT_EQ(rig.out.text(), "..");
    }
    // The byte counts of the Get SDR requests, in order.
    std::vector<int> counts() {
        std::vector<int> found;
        for (const Bytes& request : rig.bmc().matching(kStorage, kGetSdr))
            found.push_back(request.at(7));
        return found;
    }

    SimRig rig;
    RemoteBmc remote;
    CProto proto;
};

TEST(SdrReadLan, OneReservationAndPiecesAsLargeAsTheBufferHolds) {
    RemoteRig lan;
    lan.rig.bmc().adjust = largerBuffer(59);
    lan.readsAll();
    EXPECT_EQ(lan.rig.bmc().count(kStorage, kReserveSdr), 1u);
    // 59 bytes a read: 64 = 59 + 5; 17 and 21 come whole; 69 = 59 + 10.
    EXPECT_EQ(lan.counts(), (std::vector<int>{59, 5, 59, 59, 59, 10}));
}

TEST(SdrReadLan, ARefusedSizeHalvesThePieceForTheRestOfThePass) {
    for (const std::uint8_t refusal : {0xCA, 0xFF}) {
        SCOPED_TRACE(refusal);
        RemoteRig lan;
        // A BMC that takes at most 20 bytes a request.
        lan.rig.bmc().adjust = largerBuffer(20, refusal);
        lan.readsAll();
        // 59 and 29 refused, 16 taken, and 16 from then on, for the first
        // read of a record as for the rest: 64 = 4 x 16, 17 = 16 + 1,
        // 21 = 16 + 5, 69 = 4 x 16 + 5.
        EXPECT_EQ(lan.counts(),
                  (std::vector<int>{59, 29, 16, 16, 16, 16, 16, 1, 16, 5, 16, 16, 16, 16, 5}));
    }
}

TEST(SdrReadLan, AReadPastARecordsEnd) {
    struct Case {
        PastEnd answer;
        std::vector<int> counts;
    };
    const Case cases[] = {
        // The record comes whole with padding after it, fewer bytes than
        // asked: the record is taken, the padding is not.
        {PastEnd::Padded, {59, 5, 59, 59, 59, 10}},
        // Refused like a size: 17 bytes is read as 16 + 1 after 59 and 29
        // were refused, and 16 stays.
        {PastEnd::Refused, {59, 5, 59, 29, 16, 1, 16, 5, 16, 16, 16, 16, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        RemoteRig lan;
        lan.rig.bmc().adjust = pastTheEnd(c.answer);
        lan.readsAll();
        EXPECT_EQ(lan.counts(), c.counts);
    }
}

TEST(SdrReadLan, AShortAnswerCountsAsARefusedSize) {
    RemoteRig lan;
    // Answers cut to 16 record bytes whatever was asked.
    const auto larger = largerBuffer(59);
    lan.rig.bmc().adjust = [larger](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
        larger(request, reply);
        if (request.size() == 8 && request[1] == kGetSdr && reply.bytes.size() > 5 + 16)
            reply.bytes.resize(5 + 16);
    };
    lan.readsAll();
    const auto counts = lan.counts();
    ASSERT_GE(counts.size(), 5u);
    EXPECT_EQ((std::vector<int>(counts.begin(), counts.begin() + 5)),
              (std::vector<int>{59, 29, 16, 16, 16}));
}

// The simulated BMC answers at most 29 record bytes: 59 and 29 refused
// with CAh, then 16-byte reads.
TEST(SdrReadLan, TheSimulatedBmcTakesSixteenBytePiecesAfterTwoRefusals) {
    RemoteRig lan;
    lan.readsAll();
    EXPECT_EQ(lan.rig.bmc().count(kStorage, kReserveSdr), 1u);
    EXPECT_EQ(lan.counts(),
              (std::vector<int>{59, 29, 16, 16, 16, 16, 16, 1, 16, 5, 16, 16, 16, 16, 5}));
}

TEST(SdrReadLan, ACancelledReservationIsTakenAgainOnce) {
    RemoteRig lan;
    int getSdr = 0;
    const auto larger = largerBuffer(59);
    lan.rig.bmc().adjust = [&getSdr, larger](std::span<const std::uint8_t> request,
                                             sim::BmcReply& reply) {
        larger(request, reply);
        if (request.size() == 8 && request[1] == kGetSdr && ++getSdr == 4)
            reply.bytes = {0x2C, kGetSdr, 0xC5};
    };
    lan.readsAll();
    EXPECT_EQ(lan.rig.bmc().count(kStorage, kReserveSdr), 2u);
    // The request asked again carries the new reservation.
    const auto gets = lan.rig.bmc().matching(kStorage, kGetSdr);
    ASSERT_GE(gets.size(), 5u);
    EXPECT_EQ(Bytes(gets[3].begin() + 4, gets[3].end()), Bytes(gets[4].begin() + 4, gets[4].end()));
    EXPECT_NE(Bytes(gets[3].begin(), gets[3].begin() + 4),
              Bytes(gets[4].begin(), gets[4].begin() + 4));
}

TEST(SdrReadLan, ACodeItDoesNotHandleIsReportedAsLocally) {
    RemoteRig lan;
    lan.rig.bmc().adjust = [](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
        if (request.size() == 8 && request[1] == kGetSdr && request[6] != 0x00)
            reply.bytes = {0x2C, kGetSdr, 0xC0};
    };
    SDRFile sdr(lan.rig.lib(), lan.proto);
    EXPECT_NE(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess);
    EXPECT_NE(lan.rig.out.text().find("bad completion code"), std::string::npos)
        << lan.rig.out.text();
}

} // namespace
} // namespace pellam::test
