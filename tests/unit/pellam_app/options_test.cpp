/*
 * Checks how the PELLAM command line is read. Each test drives a CliRig through run() and then
 * inspects the exit code, the printed output, the operations called and the settings left in the
 * run context. expectRefused is the shared check for the table of rejected command lines: the exit
 * code, the message right after the banner, the usage text, and no operation started. The later
 * tests cover command lines that are accepted: settings in any case with either mark, the stored
 * password, and the names given to save and input files.
 */
#include "cli_rig.h"

#include <gtest/gtest.h>

namespace pellam::test {
namespace {

// One rejected command line: its arguments, the error whose message must follow the banner, the
// exit code run() must return, and the simulated board. The board is Kcs unless the case needs the
// mBMC-only /D TBL parameters.
struct Refusal {
    std::vector<std::string> args;
    ErrorCode code;
    int exitCode;
    Board board = Board::Kcs;
};

// The banner, the message of the code and the usage text; nothing is run.
void expectRefused(const Refusal& c, const std::vector<std::string>& files = {"A.CFG", "B.FRU"}) {
    // The arguments are joined with spaces to label any failure, so the failing row of the table
    // can be found.
    std::string line;
    for (const std::string& arg : c.args)
        line += arg + " ";
    SCOPED_TRACE(line);
    CliRig cli(c.board);
    // A.CFG and B.FRU exist on the rig's disk, so each refusal comes from the option check itself
    // and not from a missing file, except in rows that name missing files on purpose.
    for (const std::string& file : files)
        cli.putFile(file);
    EXPECT_EQ(cli.run(c.args), c.exitCode);
    // kAlreadyReported has no message of its own, so for it the banner must be followed directly
    // by the blank line before the usage.
    const std::string message = c.code == ErrorCode::kAlreadyReported ? "" : errorLine(c.code);
    // rfind starting at position 0 can only match at the start, so this is a prefix check on
    // banner plus message.
    EXPECT_EQ(cli.output.rfind(kBannerText + message + "\n", 0), 0u) << cli.output;
    EXPECT_NE(cli.output.find("Usage:  PELLAM"), std::string::npos);
    EXPECT_TRUE(cli.calls.empty());
}

// Options match on their whole text. A /PWD value of 17 characters is refused. On an mBMC, /D TBL
// needs an address and a length of exactly four hex digits each: lengths 0 and 0201 pass that form
// but fail the length check, while a five-digit length, a missing length or an option in its place
// is a command-line error.
TEST(Options, RefusedCommandLines) {
    using E = ErrorCode;
    // Exit code 2 marks a malformed command line and 9 a file that could not be opened. A setting
    // given twice is refused even when the two spellings differ in case or mark, as with /p and
    // -P. Two actions, such as /UN with /H or /D given twice, are refused in either order.
    const Refusal cases[] = {
        {{"/P", "/P"}, E::kInvalidCommandLine, 2},
        {{"/p", "-P", "/UN"}, E::kInvalidCommandLine, 2},
        {{"/UN", "/dmp", "/DMP"}, E::kInvalidCommandLine, 2},
        {{"/TMP", "/tmp"}, E::kInvalidCommandLine, 2},
        {{"/TST", "/TST"}, E::kInvalidCommandLine, 2},
        {{"/MA", "/MA"}, E::kInvalidCommandLine, 2},
        {{"/MD", "-md"}, E::kInvalidCommandLine, 2},
        {{"/NV", "/nv"}, E::kInvalidCommandLine, 2},
        {{"/S", "/S"}, E::kInvalidCommandLine, 2},
        {{"/X"}, E::kInvalidCommandLine, 2},
        {{"/UNX"}, E::kInvalidCommandLine, 2}, // whole-text matching
        {{"UN"}, E::kInvalidCommandLine, 2},   // no option mark
        {{"/UN", "/H"}, E::kInvalidCommandLine, 2},
        {{"/H", "/UN"}, E::kInvalidCommandLine, 2},
        {{"/D", "SDR", "/D", "FRU"}, E::kInvalidCommandLine, 2},
        {{"/UN", "/CFG", "a.cfg"}, E::kInvalidCommandLine, 2},
        {{"/D"}, E::kMissingParameter, 2},
        {{"/D", "XYZ"}, E::kInvalidCommandLine, 2},
        {{"/D", "TBL"}, E::kInvalidCommandLine, 2}, // a full BMC has no table
        {{"/PWD"}, E::kInvalidCommandLine, 2},
        {{"/PWD", "12345678901234567", "/UN"}, E::kInvalidCommandLine, 2},
        {{"/cfg", "script.txt"}, E::kInvalidExtension, 2},
        {{"/FRU", "b.cfg"}, E::kInvalidExtension, 2},
        {{"/S", "/CFG", "a.cfg"}, E::kInvalidCommandLine, 2}, // a script does not save
        {{"/S", "x", "/FRU", "b.fru"}, E::kInvalidCommandLine, 2},
        {{"/D", "SDR", "/S"}, E::kInvalidCommandLine, 2},
        {{"/D", "smb", "/S", "x"}, E::kInvalidCommandLine, 2},
        {{"/CFG"}, E::kMasterCfgOpenFailed, 9},
        {{"/FRU", "/P"}, E::kMasterFruOpenFailed, 9},
        {{"-sdr"}, E::kMasterSdrOpenFailed, 9},
        {{"/CFG", "missing.cfg"}, E::kInputOpenFailed, 9},
        {{"/SDR", "missing"}, E::kInputOpenFailed, 9},
        {{"/D", "TBL", "0000", "0201"}, E::kInvalidFlashLength, 2, Board::Mbmc},
        {{"/D", "TBL", "0000", "0"}, E::kInvalidFlashLength, 2, Board::Mbmc},
        {{"/D", "TBL", "000", "10"}, E::kInvalidCommandLine, 2, Board::Mbmc},
        {{"/D", "TBL", "00G0", "10"}, E::kInvalidCommandLine, 2, Board::Mbmc},
        {{"/D", "TBL", "0000"}, E::kInvalidCommandLine, 2, Board::Mbmc},
        {{"/D", "TBL", "0000", "/P"}, E::kInvalidCommandLine, 2, Board::Mbmc},
        {{"/D", "TBL", "0000", "12345"}, E::kInvalidCommandLine, 2, Board::Mbmc},
    };
    // Every row runs on a fresh rig inside expectRefused, so nothing carries from one row to the
    // next.
    for (const Refusal& c : cases)
        expectRefused(c);
}

TEST(Options, AnInputFileThatFailsItsChecksIsReportedOnce) {
    CliRig cli;
    // The disk holds BAD.CFG in capitals while the command names bad.cfg, so the file lookup
    // ignores case. The 0x80 byte on the second line is what fails the file's check, giving exit
    // code 10.
    cli.rig.dos.put("BAD.CFG", "ok\r\nbad \x80 byte\r\n");
    EXPECT_EQ(cli.run({"/CFG", "bad.cfg"}), 10);
    // The file's own check speaks while the options are examined, before the
    // banner; the usage follows without a second message.
    EXPECT_EQ(cli.output, "Error, an invalid character was found on line 2\n" + kBannerText + "\n" +
                              kBmcUsage + "\n");
    EXPECT_TRUE(cli.calls.empty());
}

TEST(Options, DetectionRepeatedByAnOptionCanFail) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/H"}, {"/D", "SDR"}, {"/CFG", "a.cfg"}}) {
        SCOPED_TRACE(args.front());
        CliRig cli;
        cli.putFile("A.CFG");
        // failDetectionsAfter = 1 lets the start-up detection succeed and fails the one after it.
        // Only the detection repeated by /H, /D SDR or /CFG fails, ending the run with exit 5
        // before any operation.
        cli.failDetectionsAfter = 1;
        EXPECT_EQ(cli.run(args), 5);
        EXPECT_EQ(cli.output.rfind(
                      kBannerText + "Error, could not detect BMC through ISA/SMBUS driver\n\n", 0),
                  0u);
        EXPECT_TRUE(cli.calls.empty());
    }
}

TEST(Options, SettingsAreTakenInAnyCaseWithEitherMark) {
    CliRig cli;
    // The arguments mix '-' and '/' with upper, lower and mixed case. /UN supplies the action that
    // a lone setting would lack, and save stays off because no /S is given.
    EXPECT_EQ(cli.run({"-p", "/dMp", "-TMP", "/tst", "-Ma", "/md", "-nV", "/un"}), 0);
    const RunContext& run = cli.rig.run;
    EXPECT_TRUE(run.settings.pause);
    EXPECT_TRUE(run.settings.dump);
    EXPECT_TRUE(run.settings.runLog);
    EXPECT_TRUE(run.bmc.trace);
    EXPECT_TRUE(run.settings.allocationTrace);
    EXPECT_TRUE(run.settings.manufacturingDate);
    EXPECT_TRUE(run.settings.noVerify);
    EXPECT_FALSE(run.settings.save);

    // A run with /UN alone shows that these flags start off, so the options above are what set
    // them.
    CliRig plain;
    EXPECT_EQ(plain.run({"/UN"}), 0);
    EXPECT_FALSE(plain.rig.run.settings.pause || plain.rig.run.settings.runLog ||
                 plain.rig.run.bmc.trace || plain.rig.run.settings.noVerify);
}

TEST(Options, PasswordReplacesTheStoredOneAndMayBeRepeated) {
    CliRig cli;
    // The second /PWD replaces the first.
    EXPECT_EQ(cli.run({"/PWD", "longerpassword16", "/pwd", "Secret", "/UN"}), 0);
    const AccessPassword& password = cli.rig.run.password;
    EXPECT_TRUE(password.given);
    const std::string stored(password.bytes.begin(), password.bytes.end());
    // The stored password is always 16 bytes: "Secret" fills 6 of them and the other 10 are zero.
    EXPECT_EQ(stored, std::string("Secret") + std::string(10, '\0'));
    EXPECT_EQ(cli.output.find("Secret"), std::string::npos);

    CliRig exact;
    // Exactly 16 characters fill the array with no terminating zero. This is the longest value
    // allowed, since 17 is refused in RefusedCommandLines.
    EXPECT_EQ(exact.run({"/PWD", "0123456789ABCDEF", "/UN"}), 0);
    EXPECT_EQ(std::string(exact.rig.run.password.bytes.begin(), exact.rig.run.password.bytes.end()),
              "0123456789ABCDEF");
}

TEST(Options, SaveFileNames) {
    struct Case {
        std::vector<std::string> args;
        const char* name;
        bool isDefault;
    };
    // /S with no name, or followed by another option, gives MASTER.ATE and sets saveNameIsDefault.
    // A name without an extension gets .ATE appended. A name with any extension is kept as typed,
    // including drive-and-directory paths and Linux paths.
    const Case cases[] = {
        {{"/S", "/D", "SDR"}, "MASTER.ATE", true},
        {{"/D", "SDR", "/P", "/S"}, "MASTER.ATE", true},
        {{"/S", "repo", "/D", "SDR"}, "repo.ATE", false},
        {{"/S", "repo.txt", "/D", "SDR"}, "repo.txt", false}, // any extension
        {{"/S", "A:\\SAVE\\REPO.SAV", "/D", "SDR"}, "A:\\SAVE\\REPO.SAV", false},
        {{"/S", "/tmp/backup.sdr", "/D", "SDR"}, "/tmp/backup.sdr", false}, // a Linux path
        {{"/S", "/tmp/backup", "/D", "SDR"}, "/tmp/backup.ATE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig cli;
        EXPECT_EQ(cli.run(c.args), 0);
        // /S only sets a name; the single operation run is still the SDR display.
        EXPECT_EQ(cli.calls, std::vector<std::string>{"sdrDisplay"});
        EXPECT_EQ(cli.saveName, c.name);
        EXPECT_EQ(cli.rig.run.settings.saveNameIsDefault, c.isDefault);
    }
    CliRig noSave;
    EXPECT_EQ(noSave.run({"/D", "SDR"}), 0);
    EXPECT_EQ(noSave.saveName, "");
}

TEST(Options, InputFileNames) {
    struct Case {
        std::vector<std::string> args;
        const char* file; // present on the disk
        const char* call; // the mode's operation
        const char* name; // the name it gets
    };
    // With no name, the mode's default MASTER file is used. A given name keeps its typed case, and
    // the mode's extension is added in capitals only when the name has none. For example, "setup"
    // becomes setup.CFG, while "v1.0.cfg" is kept as typed despite the dot inside its base name.
    const Case cases[] = {
        {{"/CFG", "/P"}, "MASTER.CFG", "scriptRun", "MASTER.CFG"},
        {{"/CFG"}, "MASTER.CFG", "scriptRun", "MASTER.CFG"},
        {{"-Cfg", "setup"}, "SETUP.CFG", "scriptRun", "setup.CFG"},
        {{"/cfg", "setup.cfg"}, "SETUP.CFG", "scriptRun", "setup.cfg"},
        {{"/cfg", "setup.CfG"}, "SETUP.CFG", "scriptRun", "setup.CfG"},
        {{"/cfg", "v1.0.cfg"}, "V1.0.CFG", "scriptRun", "v1.0.cfg"},
        {{"/FRU", "board"}, "BOARD.FRU", "fruProgram", "board.FRU"},
        {{"/SDR", "repo.sdr", "/nv"}, "REPO.SDR", "sdrProgram", "repo.sdr"},
        {{"/SDR"}, "MASTER.SDR", "sdrProgram", "MASTER.SDR"},
        // An argument with a second '/' is an absolute Linux path, not an option.
        {{"/SDR", "/srv/pkg/board.sdr"}, "/SRV/PKG/BOARD.SDR", "sdrProgram", "/srv/pkg/board.sdr"},
        {{"/cfg", "/srv/setup", "/p"}, "/SRV/SETUP.CFG", "scriptRun", "/srv/setup.CFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig cli;
        // Files are put on the disk in capitals while the name handed to the operation keeps the
        // typed case.
        cli.putFile(c.file);
        EXPECT_EQ(cli.run(c.args), 0);
        EXPECT_EQ(cli.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(cli.fileName, c.name);
    }
    // In "/CFG /P", /P is read as the pause setting rather than as a file name, so MASTER.CFG is
    // used and pause is on.
    CliRig paused;
    paused.putFile("MASTER.CFG");
    EXPECT_EQ(paused.run({"/CFG", "/P"}), 0);
    EXPECT_TRUE(paused.rig.run.settings.pause);
}

} // namespace
} // namespace pellam::test
