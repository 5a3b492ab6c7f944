// Programming the repository of the mBMC over the SMBus: where the read-back
// starts, and refusals that come back as answers.
#include "sdr_files.h"
#include "sdr_rig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pellam::test {
namespace {

constexpr std::size_t kConfigByte = 0x3A;
const Bytes kConfigRead = {0x18, 0x52, 0x12, 0x00, 0x01, 0x3A, 0x00};

// The first Get SDR after the backup's reads.
std::uint16_t firstReadId(SdrRig& rig) {
    const auto reads = rig.storageFromClear(0x23);
    return reads.empty() ? 0xFFFF : static_cast<std::uint16_t>(reads[0][4] | reads[0][5] << 8);
}

TEST(SdrMbmc, ReadBackStartsWhereTheConfigurationByteSays) {
    struct Case {
        const char* name;
        bool startBit;
        bool compareOnly;
        std::optional<std::uint16_t> earlierFirstId; // set by an earlier write of the run
        std::uint16_t expectedStart;
        ErrorCode result; // a failure restores what the repository held
    };
    const std::vector<Case> cases = {
        {"bit 0 clear", false, false, std::nullopt, 0x0000, ErrorCode::kSuccess},
        {"bit 0 set", true, false, std::nullopt, 0x0001, ErrorCode::kSuccess},
        // Only the first record written in the run sets the start: record 2
        // alone is read and the comparison fails.
        {"earlier write", true, false, 0x0002, 0x0002, ErrorCode::kSdrWriteFailed},
        {"compare only", true, true, std::nullopt, 0x000A, ErrorCode::kSdrMismatch},
    };
    const std::string file = sdrFile(countingRecord(20) + countingRecord(33));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRig rig("mbmc");
        auto& config = rig.state.mbmc.memory[kConfigByte];
        config = static_cast<std::uint8_t>(c.startBit ? config | 0x01 : config & ~0x01);
        rig.start();
        if (c.compareOnly) {
            ASSERT_EQ(rig.program(file), ErrorCode::kSuccess);
        }
        const std::size_t before = rig.state.sdr.records.size();
        rig.run().firstSdrRecordId = c.earlierFirstId;
        rig.run().compareOnly = c.compareOnly;
        rig.bmc().requests.clear();
        EXPECT_EQ(rig.program(file), c.result);
        EXPECT_EQ(firstReadId(rig), c.expectedStart);
        const bool asked = std::find(rig.bmc().requests.begin(), rig.bmc().requests.end(),
                                     kConfigRead) != rig.bmc().requests.end();
        EXPECT_TRUE(asked);
        EXPECT_EQ(rig.state.sdr.records.size(),
                  c.result == ErrorCode::kSdrWriteFailed ? before : 2u);
    }
}

TEST(SdrMbmc, RefusedRequestsCountAsFailures) {
    SdrRig rig("mbmc");
    rig.start();
    // An empty repository: the mBMC refuses the first Get SDR.
    SDRFile sdr(rig.lib(), rig.proto());
    ASSERT_EQ(sdr.clearSdrRepository(), ErrorCode::kSuccess);
    EXPECT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kSuccess);
    EXPECT_TRUE(sdr.repositoryRecords().empty());
    const std::string shown = rig.out.take();
    EXPECT_TRUE(shown.starts_with("SDR backup saved to SDR-IMBDEVICE-FF-20-")) << shown;
    EXPECT_TRUE(shown.ends_with(
        ".SDR\nClearing SDR Repository...\n\nNo Sensor Data Records found on the server \n"))
        << shown;

    // A Partial Add refused with "reservation cancelled" is renewed.
    sim::FaultRule cancelled;
    cancelled.netfn = 0x0A;
    cancelled.cmd = 0x25;
    cancelled.cc = 0xC5;
    cancelled.times = 2;
    SdrRig faulty("mbmc", {cancelled});
    faulty.start();
    EXPECT_EQ(faulty.program(sdrFile(countingRecord(20))), ErrorCode::kSuccess);
    EXPECT_EQ(faulty.storage(0x25).size(), 4u);
    EXPECT_EQ(faulty.state.sdr.records.size(), 1u);
}

} // namespace
} // namespace pellam::test
