// Command-line runs against the simulated board, with DOS drives over
// temporary host directories.
#include "../vantrel_sel/sel_rig.h"
#include "app/command_run.h"
#include "app/result_message.h"
#include "common/host_dos.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

class OneKey final : public platform::Keyboard {
  public:
    explicit OneKey(platform::KeyWord key) : key_(key) {}
    void set(platform::KeyWord key) { key_ = key; }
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
        CommandLineRun cli{[this](std::string_view t) {
                               out += t;
                               if (onConsole)
                                   onConsole(t);
                           },
                           [this] { ++clears; },
                           rig.strings.ui,
                           *rig.access,
                           rig.names,
                           dos,
                           keyboard,
                           {4, 19, 50, 146, 27},
                           [this](std::string_view t) {
                               standardOutput += t;
                               return !standardOutputClosed;
                           },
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
    std::string standardOutput;
    bool standardOutputClosed = false;
    std::function<void(std::string_view)> onConsole;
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
    // 'n', or the end of a piped input (no Y): the file stays raw and
    // the run, which saved nothing, says so.
    for (const platform::KeyWord key : {platform::KeyWord{'n'}, platform::KeyWord{0}}) {
        keyboard.set(key);
        out.clear();
        EXPECT_EQ(run({"/save", "RAW.TXT"}), -31);
        EXPECT_NE(out.find("Overwrite"), std::string::npos) << out;
        EXPECT_TRUE(out.ends_with("The file 'RAW.TXT' exists and was kept: nothing was saved.\n\n"))
            << out;
        EXPECT_EQ(hostFile(drive / "RAW.TXT"), first);
    }
    EXPECT_EQ(keyboard.reads, 2);
    keyboard.set('Y');
    EXPECT_EQ(run({"/save", "RAW.TXT"}), 0);
    EXPECT_NE(hostFile(drive / "RAW.TXT"), first);
}

TEST_F(CommandRunTest, SaveRefusals) {
    EXPECT_EQ(run({"/save", "LOGS\\"}), -11);
    EXPECT_TRUE(out.ends_with("not a valid DOS name (at most 8 characters, a dot and 3 more).\n\n"
                              "The file 'LOGS\\' could not be opened or created.\n\n"))
        << out;
    out.clear();
    EXPECT_EQ(run({"/save", "D:\\EVENTS.TXT"}), -30);
    EXPECT_NE(out.find("The drive cannot be used"), std::string::npos) << out;
}

TEST_F(CommandRunTest, SaveOfAnEmptyOrUnreadableLog) {
    rig.state.faults.push_back(storageFault(sim::FaultKind::NoAnswer, 0x43));
    rig.start();
    EXPECT_EQ(run({"/save", "BROKEN.TXT"}), -21);
    EXPECT_EQ(exitCodeFor(-21), 3);
    EXPECT_FALSE(fs::exists(drive / "BROKEN.TXT"));
    EXPECT_TRUE(out.ends_with("The System Event Log could not be read from the BMC.\n\n")) << out;

    // An empty log is told as such; the exit code stays the one of an
    // unreadable log (3), which scripts may rely on.
    rig.state.faults.clear();
    rig.state.sel.entries.clear();
    rig.start();
    out.clear();
    EXPECT_EQ(run({"/save", "EMPTY.TXT"}), -32);
    EXPECT_EQ(exitCodeFor(-32), 3);
    EXPECT_FALSE(fs::exists(drive / "EMPTY.TXT"));
    EXPECT_TRUE(out.ends_with("The System Event Log is empty.\n\n")) << out;
}

// Long names and absolute Linux paths as pellam takes them; "-" writes the
// file to standard output.
TEST_F(CommandRunTest, SaveToLongNamesLinuxPathsAndStandardOutput) {
    const fs::path linux = drive / "var" / "log" / "sel";
    fs::create_directories(linux);
    const std::string absolute = "/var/log/sel/sel-2026-11-02.txt";
    EXPECT_EQ(run({"/save", absolute}), 0) << out;
    const std::string saved = hostFile(linux / "sel-2026-11-02.txt");
    EXPECT_TRUE(saved.starts_with("SEL Version: 1.5\r\r\n")) << saved.substr(0, 40);
    EXPECT_EQ(run({"/save", "a-rather-long-name.events"}), 0) << out;
    EXPECT_EQ(hostFile(drive / "a-rather-long-name.events"), saved);

    EXPECT_EQ(run({"/save", "-"}), 0) << out;
    EXPECT_EQ(standardOutput, saved);
    EXPECT_TRUE(out.ends_with("The file was saved.\n\n"));
    EXPECT_FALSE(fs::exists(drive / "-"));
    // A closed standard output is a failed write, not a save.
    standardOutputClosed = true;
    EXPECT_EQ(run({"/save", "-"}), -17);
}

// A link at the save name is asked about like a file and then replaced by
// the saved file: nothing is written through it, even when it leads
// nowhere; a save that cannot finish leaves the old file whole.
TEST_F(CommandRunTest, SaveNeverWritesThroughALink) {
    const fs::path outside = root / "outside.txt";
    fs::create_symlink(outside, drive / "LINKED.TXT");
    keyboard.set('y');
    EXPECT_EQ(run({"/save", "LINKED.TXT"}), 0) << out;
    EXPECT_NE(out.find("Overwrite"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    EXPECT_FALSE(fs::is_symlink(drive / "LINKED.TXT"));
    EXPECT_TRUE(hostFile(drive / "LINKED.TXT").starts_with("SEL Version"));
    // A link planted at the temporary's name is removed, not followed.
    fs::create_symlink(outside, drive / "LINKED.$$$");
    EXPECT_EQ(run({"/save", "LINKED.TXT"}), 0) << out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive / "LINKED.$$$")));
}

// /save FILE /clear: the clear follows only a whole save and only while
// the log holds nothing the save has not.
TEST_F(CommandRunTest, SaveAndClearLosesNoEvent) {
    const auto entries = rig.state.sel.entries.size();
    ASSERT_GT(entries, 0u);
    EXPECT_EQ(run({"/save", "ROTATE.TXT", "/clear"}), 0) << out;
    EXPECT_TRUE(rig.state.sel.entries.empty());
    EXPECT_NE(hostFile(drive / "ROTATE.TXT").find("Number of Entries: " + std::to_string(entries)),
              std::string::npos);
    EXPECT_TRUE(out.ends_with("Clearing the System Event Log...\n\n"
                              "The System Event Log was cleared.\n\n"))
        << out;

    // An event logged between the read and the clear: saved file and log
    // both stand, the log keeps every event.
    sim::fillSel(rig.state.sel, 5);
    rig.start();
    onConsole = [this](std::string_view text) {
        if (text.starts_with("Saving the SEL"))
            sim::fillSel(rig.state.sel, 6);
    };
    out.clear();
    EXPECT_EQ(run({"/save", "ROTATE2.TXT", "/clear"}), -33);
    EXPECT_EQ(exitCodeFor(-33), 1);
    EXPECT_EQ(rig.state.sel.entries.size(), 6u);
    EXPECT_EQ(rig.storageCount(0x47), 0);
    EXPECT_NE(hostFile(drive / "ROTATE2.TXT").find("Number of Entries: 5"), std::string::npos);
    EXPECT_TRUE(out.ends_with("Events were added to the System Event Log since it was read:\n"
                              "the log was saved but not cleared.\n\n"))
        << out;

    // A save that saved nothing clears nothing.
    onConsole = nullptr;
    keyboard.set('n');
    EXPECT_EQ(run({"/save", "ROTATE2.TXT", "/clear"}), -31);
    EXPECT_EQ(rig.state.sel.entries.size(), 6u);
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
