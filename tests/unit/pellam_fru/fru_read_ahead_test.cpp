// Reading a whole FRU device over the network: the bytes fetched in the
// largest pieces the BMC takes and kept for the rest of the pass, the image
// the same as a local read gives. The simulated BMC (which answers at most
// 29 data bytes) stands behind a driver that says it is remote.
#include "../support/remote_bmc.h"
#include "console/lib_funct.h"
#include "fru/fru_device_reader.h"
#include "fru_images.h"
#include "fru_sim_rig.h"

namespace pellam {
namespace {

using test::Bytes;

constexpr std::uint8_t kStorage = 0x28;
constexpr std::uint8_t kAreaInfo = 0x10;
constexpr std::uint8_t kReadFru = 0x11;

// The rig's device holds `bytes`; `remote` puts the BMC behind the network.
struct Reader {
    Reader(const Bytes& bytes, bool remote) : bmc(rig.bmc()) {
        rig.state.fru.at(0).data = bytes;
        if (remote)
            rig.run().bmcMachine->ipmi = &bmc;
        proto.emplace(rig.run());
        access.emplace(*proto, rig.lib());
    }
    ErrorCode read() {
        LibFunct console(rig.run());
        return ReadFruDevice(*access, console, test::bmcFruTarget(), image, true);
    }
    std::vector<int> readSizes() {
        std::vector<int> found;
        for (const Bytes& request : rig.bmc().matching(kStorage, kReadFru))
            found.push_back(request.at(5));
        return found;
    }

    test::FruSimRig rig;
    sim_test::RemoteBmc bmc;
    std::optional<CProto> proto;
    std::optional<FruDeviceAccess> access;
    FruImage image;
};

// The areas as read: what a caller compares and rebuilds from.
Bytes areas(const FruImage& image) {
    Bytes out(image.header.begin(), image.header.end());
    out.insert(out.end(), image.internalUse.begin(),
               image.internalUse.begin() + image.internalUseLength);
    for (const InfoArea* area : {&image.chassis, &image.board, &image.product})
        out.insert(out.end(), area->raw.begin(), area->raw.end());
    out.push_back(static_cast<std::uint8_t>(image.multiRecords.count()));
    out.push_back(static_cast<std::uint8_t>(image.totalLength));
    return out;
}

TEST(FruReadAhead, AWholeDeviceInFewReadsAndTheSameImage) {
    // Header 8, internal use 8, chassis 16, board 32, product 40 bytes,
    // two MultiRecords (8 + 7 bytes) from 104: 119 bytes used.
    const Bytes bytes = test::fruImageBytes(test::ImageParts{});
    Reader local(bytes, false);
    ASSERT_EQ(local.read(), ErrorCode::kSuccess) << local.rig.out.text();
    Reader lan(bytes, true);
    ASSERT_EQ(lan.read(), ErrorCode::kSuccess) << lan.rig.out.text();
    EXPECT_EQ(areas(lan.image), areas(local.image));
    EXPECT_EQ(lan.rig.bmc().count(kStorage, kAreaInfo), 1u);
    // 60 and 30 refused, then 15 a read: 0-59 for the header (the internal
    // use, chassis and board areas and two length bytes come with it), the
    // product's length byte 65-79, the MultiRecords 104-118, the product
    // area 64-108.
    EXPECT_EQ(lan.readSizes(), (std::vector<int>{60, 30, 15, 15, 15, 15, 15, 15, 15, 15, 15}));
    EXPECT_LT(lan.readSizes().size(), local.readSizes().size());
    EXPECT_EQ(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
}

TEST(FruReadAhead, NoReadReachesPastTheDevicesEnd) {
    // One MultiRecord of 7 bytes from 104, on a device of 111 bytes: the
    // image ends where the device does, inside a 15-byte piece.
    test::ImageParts parts;
    parts.records = test::multiRecord(0xC1, true, {4, 5});
    const Bytes bytes = test::fruImageBytes(parts, 111);
    Reader local(bytes, false);
    ASSERT_EQ(local.read(), ErrorCode::kSuccess);
    Reader lan(bytes, true);
    ASSERT_EQ(lan.read(), ErrorCode::kSuccess) << lan.rig.out.text();
    EXPECT_EQ(areas(lan.image), areas(local.image));
    for (const Bytes& request : lan.rig.bmc().matching(kStorage, kReadFru)) {
        const int offset = request.at(3) | request.at(4) << 8;
        EXPECT_LE(offset + request.at(5), 111) << offset;
    }
    EXPECT_LT(lan.readSizes().size(), local.readSizes().size());
    EXPECT_EQ(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
}

TEST(FruReadAhead, WithoutTheDeviceSizeTheReadsAreTheLocalOnes) {
    const Bytes bytes = test::fruImageBytes(test::ImageParts{});
    Reader local(bytes, false);
    ASSERT_EQ(local.read(), ErrorCode::kSuccess);
    struct Case {
        const char* name;
        Bytes reply;
    };
    const Case cases[] = {
        {"refused", {0x2C, kAreaInfo, 0xC1}},
        {"short", {0x2C, kAreaInfo, 0x00, 0x00}},
        {"by words", {0x2C, kAreaInfo, 0x00, 0x00, 0x08, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader lan(bytes, true);
        lan.rig.bmc().adjust = [&c](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
            if (request[1] == kAreaInfo)
                reply.bytes = c.reply;
        };
        ASSERT_EQ(lan.read(), ErrorCode::kSuccess) << lan.rig.out.text();
        EXPECT_EQ(areas(lan.image), areas(local.image));
        // Reads of exactly what the reader asks for: each no larger than
        // the local one, the larger ones (the MultiRecord area) in 15s.
        const auto sizes = lan.readSizes();
        EXPECT_EQ(sizes.front(), 8);
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 1), 3 + 2 * 5);
        EXPECT_EQ(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
    }
}

TEST(FruReadAhead, AFailedReadFailsThePass) {
    Reader lan(test::fruImageBytes(test::ImageParts{}), true);
    // Every read from the product area on is refused with C0h (busy).
    lan.rig.bmc().adjust = [](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
        if (request[1] == kReadFru && request.size() >= 6 && request[3] >= 64)
            reply.bytes = {0x2C, kReadFru, 0xC0};
    };
    EXPECT_NE(lan.read(), ErrorCode::kSuccess);
    EXPECT_NE(lan.rig.out.text().find("Error"), std::string::npos) << lan.rig.out.text();
}

} // namespace
} // namespace pellam
