/*
 * Runs whole modes through CliRig, replacing single fake operations to steer the outcome, then
 * checks the calls made, the exit code, the console output and the files left on the fake DOS
 * disk. The cases cover the SMBIOS source chosen by detection and the per-mode run logs. They also
 * check that every FRU address is visited and the first failure decides, and that SDR programming
 * on the mBMC is wrapped in unlock and relock. Further cases cover the reboot advice, the table
 * window, the exit override, the allocation trace and operations absent from the build.
 */
#include "app/run_modes.h"
#include "cli_rig.h"

#include <gtest/gtest.h>
#include <new>

namespace pellam::test {
namespace {

// Detection is replaced so that it sets only newFormat: true sends /D DMI to smbiosFromTable,
// false to smbiosFromBios.
TEST(Modes, SmbiosDisplayFollowsTheFormatDetectionFound) {
    for (const bool newFormat : {true, false}) {
        SCOPED_TRACE(newFormat);
        CliRig cli;
        cli.actions.detect = [newFormat](RunContext& run) {
            run.bmc.newFormat = newFormat;
            return ErrorCode::kSuccess;
        };
        EXPECT_EQ(cli.run({"/D", "DMI"}), 0);
        EXPECT_EQ(cli.calls,
                  std::vector<std::string>{newFormat ? "smbiosFromTable" : "smbiosFromBios"});
    }
}

// With /TMP, the SMB, SDR and FRU modes each add exactly one file named after the mode, whether
// displaying or programming. TBL and CFG add none, and without /TMP nothing is added.
TEST(Modes, EachModeWritesItsOwnRunLogWhenAsked) {
    struct Case {
        std::vector<std::string> args;
        const char* log; // none for the modes without one, or only the null device
    };
    const Case cases[] = {
        {{"/TMP", "/D", "SMB"}, "SMB.TMP"},     {{"/TMP", "/D", "SDR"}, "SDR.TMP"},
        {{"/TMP", "/D", "FRU"}, "FRU.TMP"},     {{"/TMP", "/FRU", "b.fru"}, "FRU.TMP"},
        {{"/TMP", "/SDR", "r.sdr"}, "SDR.TMP"}, {{"/TMP", "/D", "TBL"}, nullptr},
        {{"/TMP", "/CFG", "a.cfg"}, nullptr},   {{"/D", "FRU"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CliRig cli(Board::Mbmc);
        for (const char* file : {"B.FRU", "R.SDR", "A.CFG"})
            cli.putFile(file);
        const auto before = cli.rig.dos.files.size();
        EXPECT_EQ(cli.run(c.args), 0);
        EXPECT_EQ(cli.calls.empty(), false);
        EXPECT_EQ(cli.rig.dos.files.size(), before + (c.log ? 1 : 0));
        if (c.log) {
            EXPECT_TRUE(cli.rig.dos.exists(c.log));
        }
    }
}

// A log that cannot be opened ends the run with exit 9 and that mode's own error after the banner,
// before any operation is called.
TEST(Modes, ARunLogThatCannotBeOpenedEndsTheModeWithItsCode) {
    struct Case {
        std::vector<std::string> args;
        const char* log;
        ErrorCode code;
    };
    const Case cases[] = {
        {{"/TMP", "/D", "SMB"}, "SMB.TMP", ErrorCode::kSmbLogOpenFailed},
        {{"/TMP", "/D", "FRU"}, "FRU.TMP", ErrorCode::kFruLogOpenFailed},
        {{"/TMP", "/SDR", "r.sdr"}, "SDR.TMP", ErrorCode::kSdrLogOpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        CliRig cli;
        cli.putFile("R.SDR");
        cli.rig.dos.failOpen(c.log); // here and in C:\, the same place in this fake
        EXPECT_EQ(cli.run(c.args), 9);
        EXPECT_EQ(cli.output, kBannerText + errorLine(c.code));
        EXPECT_TRUE(cli.calls.empty());
    }
}

// Every address is shown; the first failure is the result, wherever it is.
TEST(Modes, FruDisplayVisitsEachAddressAndTheFirstFailureDecides) {
    CliRig cli;
    int displays = 0;
    // The fake fails only for address A2, and displays counts across all three runs. A0 A2 gives
    // 10 after 2 displays. A2 A0 still shows A0 (4 in all) and returns 10. A0 A4 gives 0 with 6 in
    // all.
    cli.actions.fruDisplay = [&](RunContext&, const FruTargetArgs& target, std::string_view) {
        ++displays;
        return target.addresses[0] == 0xA2 ? ErrorCode::kAlreadyReported : ErrorCode::kSuccess;
    };
    EXPECT_EQ(cli.run({"/D", "FRU", "AT24C02", "00", "03", "A0", "A2"}), 10);
    EXPECT_EQ(displays, 2);
    EXPECT_EQ(cli.run({"/D", "FRU", "AT24C02", "00", "03", "A2", "A0"}), 10);
    EXPECT_EQ(cli.run({"/D", "FRU", "AT24C02", "00", "03", "A0", "A4"}), 0);
    EXPECT_EQ(displays, 6);
}

TEST(Modes, FruProgrammingCompletesWithTheRebootAdvice) {
    // Every address is programmed; the first failure is the result, so a
    // device that was not programmed never ends with the advice.
    struct Case {
        const char* name;
        bool writes;
        int failing; // the programming that fails (1 or 2), 0 for none
        ErrorCode code;
        bool advised;
        int exitCode;
    };
    const Case cases[] = {
        {"all programmed", true, 0, ErrorCode::kSuccess, true, 0},
        // Nothing written: nothing to reboot for.
        {"nothing written", false, 0, ErrorCode::kSuccess, false, 0},
        {"last fails", true, 2, ErrorCode::kAlreadyReported, false, 10},
        {"first fails", true, 1, ErrorCode::kFruAreaWriteFailed, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig cli;
        cli.putFile("B.FRU");
        int programmed = 0;
        cli.actions.fruProgram = [&](RunContext& run, const FruTargetArgs&, std::uint8_t) {
            ++programmed;
            // run.programmed is ORed, so a write by the first call is kept after the second. For
            // "last fails", the first call succeeds and writes, and the second returns
            // kAlreadyReported: exit 10, no advice.
            run.programmed = run.programmed || c.writes;
            return programmed == c.failing ? c.code : ErrorCode::kSuccess;
        };
        // The name b has no extension and the stored file is B.FRU. Both addresses, 20 and 22, are
        // programmed even when the first one fails.
        EXPECT_EQ(cli.run({"/TMP", "/FRU", "b", "20", "22"}), c.exitCode);
        EXPECT_EQ(programmed, 2);
        const std::string advice = "Programming complete, reboot server for normal operation \n";
        EXPECT_EQ(cli.output, kBannerText + (c.advised ? advice : ""));
        // With /TMP the advice is also written to FRU.TMP, ending in CR LF instead of the
        // console's LF.
        EXPECT_EQ(cli.rig.dos.contents("FRU.TMP"),
                  c.advised ? "Programming complete, reboot server for normal operation \r\n" : "");
    }
}

TEST(Modes, SdrProgrammingOnTheMiniBmcUnlocksAndRelocksAroundIt) {
    using E = ErrorCode;
    struct Case {
        const char* failing; // the operation that fails, with the code below
        ErrorCode code;
        std::vector<std::string> calls;
        int exitCode;
    };
    // The full mBMC order on success: unlock, option off, program, option on, relock.
    const std::vector<std::string> all = {"unlock", "optionOff", "sdrProgram", "optionOn",
                                          "relock"};
    // A failed unlock skips option-off and programming, and a failed option-off skips programming,
    // yet option on and relock follow in every case. A failure in either of those last two still
    // ends with exit 5.
    const Case cases[] = {
        {"", E::kSuccess, all, 0},
        {"unlock", E::kBmcFlashFailed, {"unlock", "optionOn", "relock"}, 5},
        {"optionOff", E::kBmcFlashFailed, {"unlock", "optionOff", "optionOn", "relock"}, 5},
        {"sdrProgram", E::kAlreadyReported, all, 10},
        {"relock", E::kBmcFlashFailed, all, 5},
        {"optionOn", E::kBmcFlashFailed, all, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        CliRig cli(Board::Mbmc);
        cli.putFile("R.SDR");
        std::vector<std::string> calls;
        // step records each call and fails only the one the case names. The empty name of the
        // success case matches no step.
        const auto step = [&](const char* name) {
            calls.push_back(name);
            return std::string_view(name) == c.failing ? c.code : E::kSuccess;
        };
        cli.mbmc.unlock = [&] { return step("unlock"); };
        cli.mbmc.setOption = [&](bool on) { return step(on ? "optionOn" : "optionOff"); };
        cli.mbmc.relock = [&] { return step("relock"); };
        cli.actions.sdrProgram = [&](RunContext& run, std::string_view) {
            run.programmed = true;
            return step("sdrProgram");
        };
        EXPECT_EQ(cli.run({"/TMP", "/SDR", "r"}), c.exitCode);
        EXPECT_EQ(calls, c.calls);
        // Only full success prints the advice. A failing option-on or relock after programming
        // also suppresses it.
        const bool advised = c.code == E::kSuccess;
        EXPECT_EQ(cli.output.find("Programming complete") != std::string::npos, advised);
        // The advice goes to the console only.
        EXPECT_EQ(cli.rig.dos.contents("SDR.TMP"), "");
    }
}

// Memory that runs out in a mode ends the run with its message and code
// (10, exit code 1), not with the process aborted.
TEST(Modes, MemoryThatRunsOutIsReportedNotAborted) {
    CliRig cli;
    cli.putFile("R.SDR");
    // programmed is set before the throw, yet the expected output carries no reboot advice.
    cli.actions.sdrProgram = [](RunContext& run, std::string_view) -> ErrorCode {
        run.programmed = true;
        throw std::bad_alloc();
    };
    EXPECT_EQ(cli.run({"/SDR", "r"}), 1);
    EXPECT_EQ(cli.output, kBannerText + errorLine(ErrorCode::kInsufficientMemory));
}

TEST(Modes, SdrProgrammingFirstFailureWinsOverLaterOnes) {
    CliRig cli(Board::Mbmc);
    cli.putFile("R.SDR");
    cli.actions.sdrProgram = [](RunContext&, std::string_view) { return ErrorCode::kSdrMismatch; };
    cli.mbmc.relock = [] { return ErrorCode::kBmcFlashFailed; };
    // Programming fails with kSdrMismatch and relock with kBmcFlashFailed. Exit 7 belongs to the
    // earlier mismatch, not the 5 of the relock.
    EXPECT_EQ(cli.run({"/SDR", "r"}), 7);
}

TEST(Modes, SdrProgrammingOnAFullBmcNeedsNoUnlock) {
    CliRig cli;
    cli.putFile("R.SDR");
    EXPECT_EQ(cli.run({"/SDR", "r"}), 0);
    // The default KCS detection sets no mBMC, so only sdrProgram runs, and the bare name r gets
    // .SDR appended.
    EXPECT_EQ(cli.calls, std::vector<std::string>{"sdrProgram"});
    EXPECT_EQ(cli.fileName, "r.SDR");
}

TEST(Modes, TableDisplayWindow) {
    CliRig cli(Board::Mbmc);
    // Without arguments the window starts at 0x0100 with length 0x0280.
    EXPECT_EQ(cli.run({"/D", "tbl"}), 0);
    EXPECT_EQ(cli.window.start, 0x0100);
    EXPECT_EQ(cli.window.length, 0x0280);
    // Start and length are read as hex in either case, so 12aB gives 0x12AB and 200 gives 0x0200.
    // A single digit 1 gives length 1.
    EXPECT_EQ(cli.run({"/D", "TBL", "12aB", "200", "/P"}), 0);
    EXPECT_EQ(cli.window.start, 0x12AB);
    EXPECT_EQ(cli.window.length, 0x0200);
    EXPECT_EQ(cli.run({"/D", "TBL", "0000", "1"}), 0);
    EXPECT_EQ(cli.window.length, 1);
}

TEST(Modes, ErrorlevelOverridesTheExitCode) {
    for (const ErrorCode result : {ErrorCode::kSuccess, ErrorCode::kAlreadyReported}) {
        CliRig cli;
        cli.putFile("A.CFG");
        cli.actions.scriptRun = [result](RunContext& run, std::string_view) {
            run.exitOverride = 0x07;
            return result;
        };
        // The override of 0x07 decides the exit code whether the script returns success or
        // kAlreadyReported.
        EXPECT_EQ(cli.run({"/CFG", "a"}), 7);
    }
    CliRig failing;
    failing.putFile("A.CFG");
    failing.result = ErrorCode::kAlreadyReported;
    // Without an override, the failing result gives the usual exit 10.
    EXPECT_EQ(failing.run({"/CFG", "a"}), 10);
}

TEST(Modes, AllocationTraceOfTheFruTarget) {
    CliRig traced;
    EXPECT_EQ(traced.run({"/MA", "/D", "FRU"}), 0);
    // "Allocating 0x%04X bytes at address %p" and the same size and address
    // again when the record is released.
    const std::string allocating = "Allocating 0x";
    const std::string deallocating = "Deallocating 0x";
    ASSERT_EQ(traced.output.rfind(kBannerText + allocating, 0), 0u) << traced.output;
    const std::size_t firstEnd = traced.output.find('\n', kBannerText.size());
    ASSERT_NE(firstEnd, std::string::npos);
    // first is the rest of the first line after "Allocating 0x", newline included.
    const std::string first =
        traced.output.substr(kBannerText.size() + allocating.size(),
                             firstEnd + 1 - kBannerText.size() - allocating.size());
    EXPECT_NE(first.find(" bytes at address "), std::string::npos);
    EXPECT_GE(first.find(' '), 4u); // at least four hex digits
    // After that line the output must be exactly the deallocation line with the same size and
    // address, and nothing else.
    EXPECT_EQ(traced.output.substr(firstEnd + 1), deallocating + first);
    CliRig quiet;
    EXPECT_EQ(quiet.run({"/D", "FRU"}), 0);
    // Without /MA nothing but the banner is printed.
    EXPECT_EQ(quiet.output, kBannerText);
}

TEST(Modes, AnOperationMissingFromTheBuildEndsTheModeClearly) {
    CliRig cli;
    cli.actions.sdrDisplay = nullptr;
    // A null operation ends the mode with exit 10 and a fixed message instead of a call through an
    // empty function.
    EXPECT_EQ(cli.run({"/D", "SDR"}), 10);
    EXPECT_EQ(cli.output, kBannerText + "mode not available in this build\n");
}

} // namespace
} // namespace pellam::test

namespace pellam::test {
namespace {

TEST(Modes, WithoutDetectionInTheBuildNoControllerIsFound) {
    CliRig cli;
    cli.actions.detect = nullptr;
    EXPECT_EQ(cli.run({}), 5);
    // With no detect operation the run exits 5, and its message comes before the banner.
    EXPECT_EQ(cli.output.rfind("BMC detection not available in this build\n" + kBannerText, 0), 0u);
}

} // namespace
} // namespace pellam::test
