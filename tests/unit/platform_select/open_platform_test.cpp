// Choosing the backend and the life of the machine file across one run.
#include "bmc/bmc_transport.h"
#include "platform/platform.h"
#include "sim/machine/machine_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, named by process id and test name, and points BMC_MACHINE at
// machine.json inside it so openPlatform creates or reads the machine file there. It also selects
// the headless screen.
class OpenPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("open_platform_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears anything left by an earlier run with the same process id and test
        // name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        env.set("BMC_MACHINE", (dir / "machine.json").string());
        env.set("BMC_SCREEN", "headless");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string machinePath() const { return (dir / "machine.json").string(); }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Tells whether the machine file was replaced, since a replacing file gets a different inode.
    // Gives 0 when stat fails.
    static ino_t inode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    fs::path dir;
    platform::MapEnvironment env;
};

// Add SEL Entry (Storage 0Ah, 44h) through the viewer's own transport.
vantrel::BmcResult addSelEntry(platform::Platform& p) {
    // The logging callback drops every message. bmcOpen must succeed before the exchange, and a
    // failure is returned unchanged.
    vantrel::BmcTransport transport(p.ports, p.clock, [](std::string_view) {});
    std::uint8_t state = 0, version = 0;
    if (auto r = transport.bmcOpen(state, version); r != vantrel::BmcResult::Ok)
        return r;
    vantrel::BmcRequest request;
    request.netFn = 0x0A;
    request.command = 0x44;
    request.data = {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x20,
                    0x00, 0x04, 0x01, 0x30, 0x01, 0x57, 0x00, 0x00};
    request.dataLength = 16;
    vantrel::BmcResponse response;
    return transport.bmcExchange(request, response);
}

// An unknown BMC_PLATFORM is refused before the machine file is touched, so none is created.
TEST_F(OpenPlatformTest, UnknownBackendIsRefusedInOneLine) {
    env.set("BMC_PLATFORM", "qemu");
    std::string error;
    EXPECT_EQ(platform::openPlatform(env, error), nullptr);
    EXPECT_EQ(error, "BMC_PLATFORM=qemu: unknown platform (sim or hw)");
    EXPECT_FALSE(fs::exists(machinePath()));
}

// BMC_TRANSPORT=lan leaves the local machine alone on either backend: a
// setting it refuses ends the start in one line, before any session and
// without a machine file.
TEST_F(OpenPlatformTest, LanTransportChecksItsSettingsOnEitherBackend) {
    // Cipher 0 without BMC_ALLOW_CIPHER0 is refused by the LAN settings reader, and that reader's
    // message starts the error on both backends.
    for (const char* backend : {"sim", "hw"}) {
        env.set("BMC_PLATFORM", backend);
        env.set("BMC_TRANSPORT", "lan");
        env.set("BMC_HOST", "127.0.0.1");
        env.set("BMC_PASSWORD", "secret");
        env.set("BMC_CIPHER", "0");
        std::string error;
        EXPECT_EQ(platform::openPlatform(env, error), nullptr) << backend;
        // rfind at position 0 matches only at the start, so this checks a prefix.
        EXPECT_EQ(error.rfind("BMC_CIPHER=0: cipher suite 0 has no authentication", 0), 0u)
            << error;
        EXPECT_FALSE(fs::exists(machinePath())) << backend;
    }
}

TEST_F(OpenPlatformTest, FirstUseCreatesTheServerMachineAndSaysSo) {
    std::string error;
    ::testing::internal::CaptureStderr();
    auto session = platform::openPlatform(env, error);
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(session, nullptr) << error;
    EXPECT_EQ(said, machinePath() + ": created from the server preset\n");
    EXPECT_TRUE(fs::exists(machinePath()));
    // The server board has its KCS interface at 0CA2h/0CA3h.
    EXPECT_NE(session->platform().ports.in8(0xCA3), 0xFF);
    ASSERT_TRUE(session->finish(error)) << error;
}

TEST_F(OpenPlatformTest, ARunThatChangesNothingLeavesTheFileAlone) {
    std::string error;
    // The temporary session is destroyed at the end of this statement without finish. That
    // releases the file, so the second open below is not refused as in use.
    ASSERT_NE(platform::openPlatform(env, error), nullptr) << error; // creates it
    const std::string before = slurp(machinePath());
    const ino_t inodeBefore = inode(machinePath());
    auto session = platform::openPlatform(env, error);
    ASSERT_NE(session, nullptr) << error;
    // A port read alone must not count as a change that needs saving.
    session->platform().ports.in8(0xCA3);
    ASSERT_TRUE(session->finish(error)) << error;
    EXPECT_EQ(inode(machinePath()), inodeBefore) << "the file was rewritten";
    EXPECT_EQ(slurp(machinePath()), before);
}

// Counts SEL entries after a plain first run, then adds one through the viewer's transport in a
// second run; the reopened file must hold exactly one more.
TEST_F(OpenPlatformTest, ARunThatWritesTheBoardSavesIt) {
    std::string error;
    std::size_t entriesBefore = 0;
    {
        auto session = platform::openPlatform(env, error);
        ASSERT_NE(session, nullptr) << error;
        ASSERT_TRUE(session->finish(error));
    }
    {
        // The scope ends this MachineFile before the next openPlatform.
        auto file = sim::MachineFile::open(machinePath(), error);
        ASSERT_NE(file, nullptr) << error;
        entriesBefore = file->state().sel.entries.size();
    }
    auto session = platform::openPlatform(env, error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_EQ(addSelEntry(session->platform()), vantrel::BmcResult::Ok);
    ASSERT_TRUE(session->finish(error)) << error;
    // reset ends the session so the file can be opened again below.
    session.reset();
    auto file = sim::MachineFile::open(machinePath(), error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->state().sel.entries.size(), entriesBefore + 1);
}

// first still holds the session, so the second open on the same file fails with the in-use line.
TEST_F(OpenPlatformTest, ASecondRunOnTheSameFileIsRefusedWhileTheFirstHoldsIt) {
    std::string error;
    auto first = platform::openPlatform(env, error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(platform::openPlatform(env, error), nullptr);
    EXPECT_EQ(error, machinePath() + ": in use by another run");
}

// Invalid JSON must make the open fail with one line that starts with the file's path, and the
// file's bytes must stay as they were.
TEST_F(OpenPlatformTest, AMalformedMachineFileIsNamedAndLeftUntouched) {
    {
        std::ofstream out(machinePath());
        out << "{\"format\": 1, \"interface\": \"kcs\",,}";
    }
    const std::string before = slurp(machinePath());
    std::string error;
    EXPECT_EQ(platform::openPlatform(env, error), nullptr);
    EXPECT_EQ(error.rfind(machinePath() + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(slurp(machinePath()), before);
}

} // namespace
