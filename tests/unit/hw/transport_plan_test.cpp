/*
 * Tests planTransport against a made-up root tree, and tests GuardedPorts. Each test gets a fresh
 * root named after the process and the test. touch and directory create paths under that root, and
 * plan() calls planTransport with it, keeping any message in `error`. The GuardedPorts test wraps
 * RecordingPorts to show which accesses reach the inner ports.
 */
#include "hw/transport_plan.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// The choice between the kernel's IPMI device and the ports, over a made-up
// /dev and /sys tree: what BMC_TRANSPORT forces, what the kernel's drivers
// hold, and the SMBus range left alone while i2c_i801 owns the controller.
namespace hw {
namespace {

namespace fs = std::filesystem;

class TransportPlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid and the test name keep parallel runs and separate tests from sharing a tree.
        // remove_all clears anything left over from an earlier run.
        root = fs::temp_directory_path() /
               ("plan-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void touch(const std::string& path, const std::string& text = "") {
        // Drops the leading "/", because appending an absolute path to a filesystem path replaces
        // it rather than going under root.
        fs::create_directories((root / path.substr(1)).parent_path());
        std::ofstream(root / path.substr(1)) << text;
    }
    void directory(const std::string& path) { fs::create_directories(root / path.substr(1)); }
    std::optional<TransportPlan> plan(std::optional<std::string> setting) {
        // Cleared so each check sees only this call's message.
        error.clear();
        return planTransport(setting, root.string(), error);
    }

    fs::path root;
    std::string error;
};

TEST_F(TransportPlanTest, TheDeviceWhenItExistsUnlessThePortsAreForced) {
    touch("/dev/ipmi/0");
    directory("/sys/module/ipmi_si");
    auto chosen = plan(std::nullopt);
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(chosen->transport, Transport::Device);
    EXPECT_EQ(chosen->deviceNode, (root / "dev/ipmi/0").string());
    // Forcing kcs or smbus uses the ports even though a device exists, and never reserves an SMBus
    // range.
    for (const char* forced : {"kcs", "smbus"}) {
        SCOPED_TRACE(forced);
        chosen = plan(std::string(forced));
        ASSERT_TRUE(chosen) << error;
        EXPECT_EQ(chosen->transport, Transport::Ports);
        EXPECT_FALSE(chosen->smbusRange);
    }
    chosen = plan(std::string("dev"));
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(chosen->transport, Transport::Device);
}

TEST_F(TransportPlanTest, RefusesWhatCannotWork) {
    struct Case {
        const char* name;
        std::optional<std::string> setting;
        bool ipmiSi;
        const char* says;
    };
    const Case cases[] = {
        {"dev without a device", std::string("dev"), false, "BMC_TRANSPORT=dev: no IPMI device"},
        {"an unknown transport", std::string("serial"), false,
         "BMC_TRANSPORT=serial: unknown transport"},
        {"ipmi_si holds the interface, no device", std::nullopt, true,
         "the kernel's ipmi_si driver holds the BMC interface"},
    };
    // The ipmi_si directory stays for the rest of the test, which is why the only case that adds
    // it comes last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ipmiSi)
            directory("/sys/module/ipmi_si");
        EXPECT_FALSE(plan(c.setting));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(TransportPlanTest, LeavesTheSmbusControllerToI2cI801) {
    EXPECT_FALSE(plan(std::nullopt)->smbusRange) << "no driver bound: every port usable";
    // A device directory under the i801_smbus driver marks the controller as bound.
    directory("/sys/bus/pci/drivers/i801_smbus/0000:00:1f.3");
    // Each line gives a start, an end and flags. Only the fifth line holds a range, 0700h–071Fh.
    touch("/sys/bus/pci/devices/0000:00:1f.3/resource",
          "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
          "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
          "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
          "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
          "0x0000000000000700 0x000000000000071f 0x0000000000040101\n");
    auto chosen = plan(std::nullopt);
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(chosen->transport, Transport::Ports);
    ASSERT_TRUE(chosen->smbusRange);
    EXPECT_EQ(chosen->smbusRange->first, 0x0700);
    EXPECT_EQ(chosen->smbusRange->second, 0x071F);
    // Forcing smbus hands the controller's ports to the tool, so no range is kept back.
    EXPECT_FALSE(plan(std::string("smbus"))->smbusRange) << "forced: the ports are used";
}

// Remembers the last port touched. Both reads answer 42h.
class RecordingPorts final : public platform::Ports {
  public:
    std::uint8_t in8(std::uint16_t port) override { return last = port, 0x42; }
    void out8(std::uint16_t port, std::uint8_t) override { last = port; }
    std::uint32_t in32(std::uint16_t port) override { return last = port, 0x42; }
    void out32(std::uint16_t port, std::uint32_t) override { last = port; }
    std::uint16_t last = 0;
};

TEST(GuardedPorts, RefusesOneRangeAndSaysSoOnce) {
    RecordingPorts inner;
    int said = 0;
    // The range is inclusive at both ends, so 071Fh is guarded and 0720h is not.
    GuardedPorts ports(inner, 0x700, 0x71F, [&said] { ++said; });
    EXPECT_EQ(ports.in8(0xCA3), 0x42);
    EXPECT_EQ(inner.last, 0xCA3);
    // Refused reads return all ones at the access width: FFh for 8 bits, FFFFFFFFh for 32. Refused
    // writes are dropped.
    EXPECT_EQ(ports.in8(0x700), 0xFF);
    ports.out8(0x71F, 0x01);
    EXPECT_EQ(ports.in32(0x704), 0xFFFFFFFFu);
    EXPECT_EQ(inner.last, 0xCA3) << "nothing in the range reached the machine";
    ports.out8(0x720, 0x01);
    EXPECT_EQ(inner.last, 0x720);
    // Three refused accesses call the callback only once.
    EXPECT_EQ(said, 1);
}

} // namespace
} // namespace hw
