// FRU data over the network: large pieces, smaller when the BMC refuses the
// size, the bytes the same as with the local pieces. The simulated BMC
// (which answers at most 29 data bytes) stands behind a driver that says it
// is remote.
#include "../support/remote_bmc.h"
#include "fru_sim_rig.h"

namespace pellam {
namespace {

using test::Bytes;

constexpr std::uint8_t kStorage = 0x28;
constexpr std::uint8_t kReadFru = 0x11;
constexpr std::uint8_t kWriteFru = 0x12;

using sim_test::RemoteBmc;

struct RemoteFru {
    RemoteFru() : rig(), remote(rig.bmc()), proto(attach(rig, remote)), access(proto, rig.lib()) {}
    static RunContext& attach(test::FruSimRig& rig, RemoteBmc& remote) {
        rig.run().bmcMachine->ipmi = &remote;
        return rig.run();
    }
    // The byte counts of the requests with this command: the count byte of
    // a read, the data length of a write.
    std::vector<int> sizes(std::uint8_t command) {
        std::vector<int> found;
        for (const Bytes& request : rig.bmc().matching(kStorage, command))
            found.push_back(command == kReadFru ? request.at(5)
                                                : static_cast<int>(request.size()) - 5);
        return found;
    }

    test::FruSimRig rig;
    RemoteBmc remote;
    CProto proto;
    FruDeviceAccess access;
};

TEST(FruLanPieces, ReadsFallBackToWhatTheBmcAnswersAndStayThere) {
    RemoteFru lan;
    Bytes buffer(101);
    ASSERT_EQ(lan.access.ReadFruBytes(test::bmcFruTarget(), 0, buffer, 100), ErrorCode::kSuccess)
        << lan.rig.out.text();
    const Bytes& image = lan.rig.state.fru.at(0).data;
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 100),
              Bytes(image.begin(), image.begin() + 100));
    // 60 and 30 refused (CAh), 15 taken: 15 x 6 + 10.
    EXPECT_EQ(lan.sizes(kReadFru), (std::vector<int>{60, 30, 15, 15, 15, 15, 15, 15, 10}));
    EXPECT_EQ(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
}

TEST(FruLanPieces, WritesGoInLargePiecesAndReadBackTheSame) {
    RemoteFru lan;
    Bytes bytes(70);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    EXPECT_EQ(lan.access.WriteFruBytes(test::bmcFruTarget(), 0x40, bytes), 70);
    const Bytes& image = lan.rig.state.fru.at(0).data;
    EXPECT_EQ(Bytes(image.begin() + 0x40, image.begin() + 0x40 + 70), bytes);
    EXPECT_EQ(lan.sizes(kWriteFru), (std::vector<int>{59, 11}));
}

TEST(FruLanPieces, ARefusedWriteSizeIsHalvedDownToSixteen) {
    for (const std::uint8_t refusal : {0xC7, 0xC8, 0xCA, 0xFF}) {
        SCOPED_TRACE(refusal);
        RemoteFru lan;
        // A BMC that takes at most 20 bytes a write.
        lan.rig.bmc().adjust = [refusal](std::span<const std::uint8_t> request,
                                         sim::BmcReply& reply) {
            if (request.size() > 5 + 20 && request[1] == kWriteFru)
                reply.bytes = {0x2C, kWriteFru, refusal};
        };
        Bytes bytes(40, 0x5A);
        EXPECT_EQ(lan.access.WriteFruBytes(test::bmcFruTarget(), 0, bytes), 40);
        EXPECT_EQ(lan.sizes(kWriteFru), (std::vector<int>{40, 20, 20}));
        EXPECT_EQ(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
    }
}

TEST(FruLanPieces, ARefusalAtTheLocalSizeFailsAsLocally) {
    RemoteFru lan;
    lan.rig.bmc().adjust = [](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
        if (request[1] == kWriteFru)
            reply.bytes = {0x2C, kWriteFru, 0xCA};
    };
    Bytes bytes(20, 0x5A);
    EXPECT_EQ(lan.access.WriteFruBytes(test::bmcFruTarget(), 0, bytes), 0);
    // 20 refused, then 16 refused on every attempt: the write fails.
    const auto sizes = lan.sizes(kWriteFru);
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 20);
    EXPECT_EQ(sizes[1], 16);
}

} // namespace
} // namespace pellam
