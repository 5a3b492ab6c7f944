/*
 * Checks start-up and the informational modes. A run without arguments shows the usage, with
 * detection deciding the exit code. A lone setting is refused, and a missing controller refuses
 * every command line. The scratch buffer is held only while a mode runs. /H and /? print help
 * texts that match the interface kind, with optional paging. /D ERR lists the error messages, and
 * /UN says it is unsupported. Expected output is built from kBannerText and kBmcUsage; the mBMC
 * variant is derived by mbmcUsage.
 */
#include "cli_rig.h"
#include "core/scratch_buffer.h"

#include <gtest/gtest.h>

namespace pellam::test {
namespace {

// The mBMC usage differs from the BMC one in two places. tbl is added to the /d choices with the
// column kept at 19 characters ("{smb,fru,sdr}" plus 6 spaces equals "{smb,fru,sdr,tbl}" plus 2).
// A space is added before the line end after "have this requirement.".
std::string mbmcUsage() {
    std::string text = kBmcUsage;
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        // ASSERT_NE inside the lambda leaves only the lambda. A missing piece therefore skips its
        // replacement and records a failure, while mbmcUsage still returns the text.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("/d {smb,fru,sdr}      Only", "/d {smb,fru,sdr,tbl}  Only");
    replace("have this requirement.\n", "have this requirement. \n");
    return text;
}

TEST(Start, WithoutArgumentsTheUsageIsShownAndDetectionDecidesTheExitCode) {
    struct Case {
        Board board;
        int exitCode;
        std::string usage;
    };
    const Case cases[] = {
        {Board::Kcs, 0, kBmcUsage},
        {Board::None, 5, kBmcUsage}, // no message, only the exit code tells
        {Board::Mbmc, 0, mbmcUsage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.board));
        // Each board gets a fresh rig, so detections counts only this run.
        CliRig cli(c.board);
        EXPECT_EQ(cli.run({}), c.exitCode);
        EXPECT_EQ(cli.output, kBannerText + "\n" + c.usage + "\n");
        // Detection runs once, break handling is not touched, and no scratch buffer is left
        // allocated after the run.
        EXPECT_EQ(cli.detections, 1);
        EXPECT_FALSE(cli.breakIgnored);
        EXPECT_TRUE(cli.rig.run.scratch.empty());
    }
}

TEST(Start, ASettingWithoutAnActionIsRefusedWithTheUsage) {
    CliRig cli;
    EXPECT_EQ(cli.run({"/p"}), 2);
    EXPECT_EQ(cli.output,
              kBannerText + "Error, invalid command line parameter(s)\n\n" + kBmcUsage + "\n");
    // Even though the command line is refused, the break key ends up ignored, unlike the run
    // without arguments above.
    EXPECT_TRUE(cli.breakIgnored);
}

TEST(Start, NoControllerRefusesEveryCommandLineBeforeItsOptions) {
    CliRig cli(Board::None);
    cli.putFile("A.CFG");
    EXPECT_EQ(cli.run({"/UN"}), 5);
    EXPECT_EQ(cli.output, kBannerText + "Error, could not detect BMC through ISA/SMBUS driver\n\n" +
                              kBmcUsage + "\n");
    // The same rig is reused. With a.cfg present on its disk, the script command line is still
    // refused with exit 5, and no operation runs in either run.
    EXPECT_EQ(cli.run({"/cfg", "a.cfg"}), 5);
    EXPECT_TRUE(cli.calls.empty());
}

TEST(Start, TheScratchBufferLivesForTheRunAndIsGivenBackForOutOfMemory) {
    CliRig cli;
    cli.putFile("A.CFG");
    EXPECT_EQ(cli.run({"/CFG", "A"}), 0);
    // While the mode runs, it holds all kScratchBytes of the buffer, which is released once the
    // run ends.
    EXPECT_EQ(cli.scratchDuringMode, kScratchBytes);
    EXPECT_TRUE(cli.rig.run.scratch.empty());

    // The buffer is allocated again by hand so that reportInsufficientMemory can be seen to
    // release it, print its message and return kInsufficientMemory.
    ASSERT_TRUE(allocateScratch(cli.rig.run));
    EXPECT_EQ(reportInsufficientMemory(cli.rig.run), ErrorCode::kInsufficientMemory);
    EXPECT_TRUE(cli.rig.run.scratch.empty());
    EXPECT_EQ(cli.rig.out.take(), "Error, insufficient memory\n");
}

TEST(Help, ShowsTheThreeTextsOfTheInterfaceKind) {
    CliRig bmc;
    EXPECT_EQ(bmc.run({"/?"}), 0);
    // /? prints the usage followed directly by the help text. The expected strings keep their
    // trailing spaces because those spaces are part of the printed text.
    ASSERT_EQ(bmc.output.rfind(kBannerText + kBmcUsage + "\nThe /D FRU command may", 0), 0u);
    EXPECT_NE(bmc.output.find("default displaying of the BMC  \n"), std::string::npos);
    EXPECT_NE(bmc.output.find("  PELLAM /D FRU [NVS Type][Dev ID] \n"
                              "Example: Direct Addressing the BMC.  Supply"),
              std::string::npos);
    EXPECT_NE(bmc.output.find("  PELLAM /D FRU IMBDEVICE C20 L00 FF 20 \n"), std::string::npos);
    const std::string bmcEnd = "information from the user, such as inquiring which FRU areas to "
                               "program.  \n";
    EXPECT_EQ(bmc.output.substr(bmc.output.size() - bmcEnd.size()), bmcEnd);
    EXPECT_EQ(bmc.detections, 2); // /H asks the controller again

    CliRig mbmc(Board::Mbmc);
    EXPECT_EQ(mbmc.run({"-H"}), 0);
    // On an mBMC board, -H gives the mBMC usage, and its examples address controller C84 instead
    // of C20.
    ASSERT_EQ(mbmc.output.rfind(kBannerText + mbmcUsage(), 0), 0u);
    for (const char* line : {
             "range as in the FRU file header, namely: NVS_TYPE, DEVICE_ID, DEV_CNTR,     \n",
             "Controller address is used, it must start with a 'C'                        \n",
             "Example: Indirect Addressing the mBMC. Supply the NVS type and Device ID. \n",
             "  PELLAM /D FRU IMBDEVICE C84 L00 FF 84 \n",
         }) {
        EXPECT_NE(mbmc.output.find(line), std::string::npos) << line;
    }
    const std::string mbmcEnd = "inquiring which FRU areas to   \nprogram.  \n";
    EXPECT_EQ(mbmc.output.substr(mbmc.output.size() - mbmcEnd.size()), mbmcEnd);
}

TEST(Help, WithPauseAsksBetweenTheTextsAndStopsOnS) {
    const std::string prompt = "\n[S]top, [N]on-stop, or [M]ore? \n";
    struct Case {
        const char* keys;
        bool helpShown;
        bool examplesShown;
        int prompts;
    };
    // With /p, the prompt follows the usage. "s" stops there. A space answers like More, so the
    // help text appears before the second prompt, where "s" stops. "mm" shows both texts, and "n"
    // shows both after only one prompt.
    const Case cases[] = {
        {"s", false, false, 1},
        {" s", true, false, 2},
        {"mm", true, true, 2},
        {"n", true, true, 1}, // non-stop: no second question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CliRig cli;
        cli.rig.keyboard.type(c.keys);
        EXPECT_EQ(cli.run({"/h", "/p"}), 0);
        EXPECT_EQ(cli.output.rfind(kBannerText + kBmcUsage + prompt, 0), 0u);
        EXPECT_EQ(cli.output.find("The /D FRU command") != std::string::npos, c.helpShown);
        EXPECT_EQ(cli.output.find("Example: Direct") != std::string::npos, c.examplesShown);
        int prompts = 0;
        // Each search restarts one character past the last match, so every prompt is counted once.
        for (auto at = cli.output.find(prompt); at != std::string::npos;
             at = cli.output.find(prompt, at + 1))
            ++prompts;
        EXPECT_EQ(prompts, c.prompts);
    }
}

TEST(Modes, ErrorListShowsEveryNumberAndEndsWithExitCodeNine) {
    CliRig cli;
    EXPECT_EQ(cli.run({"/D", "err"}), 9);
    // Codes are printed in hex with at least two digits, each followed by ". ". A code without a
    // message prints only its number, which is why "01.  02." share a line.
    EXPECT_EQ(cli.output.rfind(kBannerText + "01.  02.  Error, unsuccessful write of FRU File "
                                             "Area to FRU memory.\n03.  Error, EEPROM Board",
                               0),
              0u);
    // 20h is code 32.
    EXPECT_NE(cli.output.find("\n20.  21.  Error, "), std::string::npos); // 32 is quiet
    EXPECT_NE(cli.output.find("\n88.  Error, \n89.  8A.  Error, "),
              std::string::npos); // 136 has no text, 137 is quiet
    // The list ends with code 110h, after which run() returns 9.
    const std::string end = "10F.  Error, failed when writing to temporary file\n"
                            "110.  Error, PEF write failure\n";
    EXPECT_EQ(cli.output.substr(cli.output.size() - end.size()), end);
}

TEST(Modes, UnsupportedSaysSo) {
    CliRig cli;
    EXPECT_EQ(cli.run({"/un"}), 0);
    // /un prints only this line after the banner and exits 0.
    EXPECT_EQ(cli.output, kBannerText + "Not Supported\n");
}

} // namespace
} // namespace pellam::test
