// Command-line runs against the simulated board, with DOS drives over
// temporary host directories.
#include "app/command_run.h"
#include "common/host_dos.h"
#include "sel_rig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

class OneKey final : public platform::Keyboard {
  public:
    explicit OneKey(platform::KeyWord key) : key_(key) {}
    platform::KeyWord readKey() override {
        ++reads;
        return key_;
    }
    bool keyAvailable() override { return true; }
    void flush() override {}
    int reads = 0;

  private:
    platform::KeyWord key_;
};

std::string hostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct CommandRunTest : testing::Test {
    CommandRunTest() {
        fs::create_directories(drive);
        fs::create_directories(locked);
        rig.start();
    }
    ~CommandRunTest() override { fs::remove_all(root); }
    std::int32_t run(std::vector<std::string_view> args) {
        CommandOptions options;
        const std::int32_t parsed = parseCommandLine(args, options);
        CommandLineRun cli{[this](std::string_view t) { out += t; },
                           [this] { ++clears; },
                           rig.strings.ui,
                           *rig.access,
                           rig.names,
                           dos,
                           keyboard,
                           {4, 19, 50, 146, 27},
                           {}};
        if (splitErrors)
            cli.error = [this](std::string_view t) { err += t; };
        return runCommandLine(cli, options, parsed, rig.model_);
    }

    fs::path root =
        fs::temp_directory_path() /
        ("vantrel_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path drive = root / "c";
    fs::path locked = root / "d";
    platform::MapEnvironment env{
        {{"DOS_DRIVE_C", drive.string()}, {"DOS_DRIVE_D", locked.string() + ";ro"}}};
    common::HostDos dos{env, drive.string()};
    OneKey keyboard{'n'};
    SelRig rig;
    std::string out;
    std::string err;
    bool splitErrors = false; // result messages to `err` as the program sends them to stderr
    int clears = 0;
};

const std::string kTitle = "Vantrel Ver 1.1\nSystem Event Log viewer for IPMI servers\n\n";

TEST_F(CommandRunTest, SaveWritesTheDecodedLog) {
    EXPECT_EQ(run({"/save", "EVENTS.TXT"}), 0);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(out, kTitle + "Reading the System Event Log...\nSaving the SEL to the file...\n\n"
                            "The file was saved.\n\n");
    const std::string saved = hostFile(drive / "EVENTS.TXT");
    EXPECT_NE(saved.find("Num \tTime Stamp \t"), std::string::npos);
    EXPECT_NE(saved.find("Log area reset/cleared - asserted"), std::string::npos);
    EXPECT_EQ(keyboard.reads, 0);
}

TEST_F(CommandRunTest, HexSaveAndTheOverwriteQuestion) {
    EXPECT_EQ(run({"/save", "/hex", "RAW.TXT"}), 0);
    const std::string first = hostFile(drive / "RAW.TXT");
    EXPECT_NE(first.find("ID: 00 00 Type: 02 "), std::string::npos);
    EXPECT_EQ(first.find("Num \t"), std::string::npos);
    out.clear();
    EXPECT_EQ(run({"/save", "RAW.TXT"}), 0); // 'n': the file stays raw
    EXPECT_EQ(keyboard.reads, 1);
    EXPECT_NE(out.find("Overwrite"), std::string::npos) << out;
    EXPECT_EQ(hostFile(drive / "RAW.TXT"), first);
}

TEST_F(CommandRunTest, SaveRefusals) {
    EXPECT_EQ(run({"/save", "TOOLONGNAME.TXT"}), -11);
    EXPECT_TRUE(out.ends_with("not a valid DOS name (at most 8 characters, a dot and 3 more).\n\n"
                              "The file 'TOOLONGNAME.TXT' could not be opened or created.\n\n"))
        << out;
    EXPECT_FALSE(fs::exists(drive / "TOOLONGNAME.TXT"));
    out.clear();
    EXPECT_EQ(run({"/save", "D:\\EVENTS.TXT"}), -30);
    EXPECT_NE(out.find("The drive cannot be used"), std::string::npos) << out;
}

TEST_F(CommandRunTest, SaveOfAnUnreadableLog) {
    rig.state.sel.entries.clear();
    rig.start();
    EXPECT_EQ(run({"/save", "EMPTY.TXT"}), -21);
    EXPECT_FALSE(fs::exists(drive / "EMPTY.TXT"));
    EXPECT_TRUE(out.ends_with("The System Event Log could not be read from the BMC.\n\n")) << out;
}

TEST_F(CommandRunTest, ClearEmptiesTheLog) {
    EXPECT_EQ(run({"/CLEAR"}), 0);
    EXPECT_TRUE(rig.state.sel.entries.empty());
    EXPECT_EQ(out,
              kTitle + "Clearing the System Event Log...\n\nThe System Event Log was cleared.\n\n")
        << out;
}

TEST_F(CommandRunTest, AFailedClearIsMinus20AndKeepsTheLog) {
    rig.state.faults.push_back(storageFault(sim::FaultKind::NoAnswer, 0x47));
    rig.start();
    const auto entries = rig.state.sel.entries.size();
    EXPECT_EQ(run({"-clear"}), -20);
    EXPECT_EQ(rig.state.sel.entries.size(), entries);
    EXPECT_TRUE(out.ends_with("The System Event Log could not be cleared.\n\n")) << out;
}

TEST_F(CommandRunTest, UsageAndParseErrors) {
    EXPECT_EQ(run({"/?"}), 0);
    EXPECT_TRUE(out.starts_with(kTitle + "Usage: VANTREL")) << out;
    out.clear();
    EXPECT_EQ(run({"/save"}), -26);
    EXPECT_TRUE(out.starts_with(kTitle + "The command line is not valid.\n\nUsage: VANTREL"))
        << out;
    out.clear();
    EXPECT_EQ(run({"/bogus"}), -27);
    EXPECT_TRUE(out.starts_with(kTitle + "Unknown option: /bogus\n\nUsage:")) << out;
    EXPECT_EQ(rig.recorder->requests.size(), 0u);
}

// With an error stream the result message alone goes there; what stays on the
// console is the rest of the text, its blank line included.
TEST_F(CommandRunTest, ResultMessagesGoToTheErrorStream) {
    splitErrors = true;
    EXPECT_EQ(run({"/bogus"}), -27);
    EXPECT_EQ(err, "Unknown option: /bogus\n");
    EXPECT_TRUE(out.starts_with(kTitle + "\nUsage:")) << out;
    out.clear();
    err.clear();
    rig.state.faults.push_back(storageFault(sim::FaultKind::NoAnswer, 0x47));
    rig.start();
    EXPECT_EQ(run({"/clear"}), -20);
    EXPECT_EQ(err, "The System Event Log could not be cleared.\n");
    EXPECT_EQ(out.find("could not"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("\n\n")) << out;
}

} // namespace
} // namespace vantrel::test
