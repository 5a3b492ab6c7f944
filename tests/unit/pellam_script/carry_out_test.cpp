// The carrying out of the collected work: its order, the mBMC steps around
// it, where a failure stops it, and the commands that act at once.
#include "work_fixture.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::WorkRig;

// The full script covers every kind of work: two SDR files (FIRST, and LAST with COMPARE), a table
// file, a PEF file, two FRU targets and a refresh; its first line sets the flag BOARD2.
constexpr const char* kFullScript = "SET BOARD2\n"
                                    "SDRNAME A.SDR FIRST\n"
                                    "SDRNAME B.SDR LAST COMPARE\n"
                                    "TABLENAME T.TBL\n"
                                    "PEFNAME P.PEF\n"
                                    "FRUNAME BOARD.FRU\n"
                                    "FRUAREA BOARD\n"
                                    "FRUNAME PANEL.FRU\n"
                                    "FRUAREA BOARD\n"
                                    "BMC_REFRESH\n";

// The closing line ends in a space before the newline; tests search for this exact text, so the
// space matters.
constexpr const char* kClosingLine = "Programming complete, reboot server for normal operation \n";

TEST(CarryOut, OrderAndWhereAFailureStops) {
    // Every file is parsed, in the order it is written, and both FRU
    // targets are prepared before the first write; the targets are written
    // after the PEF files, or forgotten when a step before fails.
    const std::string checked = "check A.SDR\ncheck T.TBL\ncheck P.PEF\ncheck B.SDR\n";
    // The checks follow the order of writing (A, T, P, then the last-pass B.SDR), not the script's
    // order A, B, T, P.
    const std::string prepared = checked + "fru BOARD.FRU\nfru PANEL.FRU\n";
    // On mBMC each SDR pass is wrapped: unlock, option bit off, the write, option bit on, relock.
    const std::string firstPass = "unlock\noption off\nsdr A.SDR\noption on\nrelock\n";
    // The table write carries the BOARD2 flag set by the script and is followed by a relock of its
    // own.
    const std::string tables = "tbl T.TBL +BOARD2\nrelock\n";
    const std::string lastPass = "unlock\noption off\nsdr B.SDR\noption on\nrelock\n";
    const std::string upToPef = prepared + firstPass + tables + "pef P.PEF\n";
    // Per row: the call made to fail (empty for none), the code it returns, the exact call log,
    // the run's result, and text that must be printed (empty to skip that check).
    const struct {
        const char* failing;
        ErrorCode code;
        std::string calls;
        ErrorCode result;
        const char* printed;
    } cases[] = {
        {"", ErrorCode::kSuccess, upToPef + "fru write\n" + lastPass + "cycle\n",
         ErrorCode::kSuccess, kClosingLine},
        // A file that does not parse, even the last one written, stops the
        // run before anything is read or written.
        {"check B.SDR", ErrorCode::kAlreadyReported, checked + "cycle\n",
         ErrorCode::kAlreadyReported, ""},
        {"check P.PEF", ErrorCode::kAlreadyReported,
         "check A.SDR\ncheck T.TBL\ncheck P.PEF\ncycle\n", ErrorCode::kPefWriteFailed,
         "Error, PEF write failure"},
        {"sdr A.SDR", ErrorCode::kAlreadyReported, prepared + firstPass + "fru drop\ncycle\n",
         ErrorCode::kAlreadyReported, ""},
        {"unlock", ErrorCode::kBmcFlashFailed,
         prepared + "unlock\noption on\nrelock\nfru drop\ncycle\n", ErrorCode::kBmcFlashFailed,
         "Error, BMC flash operation failed"},
        {"option off", ErrorCode::kBmcFlashFailed,
         prepared + "unlock\noption off\noption on\nrelock\nfru drop\ncycle\n",
         ErrorCode::kBmcFlashFailed, "Error, BMC flash operation failed"},
        {"relock", ErrorCode::kBmcSendFailed, prepared + firstPass + "fru drop\ncycle\n",
         ErrorCode::kBmcSendFailed, ""},
        {"tbl T.TBL +BOARD2", ErrorCode::kAlreadyReported,
         prepared + firstPass + tables + "fru drop\ncycle\n", ErrorCode::kAlreadyReported, ""},
        {"pef P.PEF", ErrorCode::kAlreadyReported, upToPef + "fru drop\ncycle\n",
         ErrorCode::kPefWriteFailed, "Error, PEF write failure"},
        // A target that cannot be prepared leaves the whole board unwritten,
        // also the targets prepared before it; the refresh still runs.
        {"fru BOARD.FRU", ErrorCode::kAlreadyReported, checked + "fru BOARD.FRU\nfru drop\ncycle\n",
         ErrorCode::kAlreadyReported, ""},
        {"fru PANEL.FRU", ErrorCode::kAlreadyReported, prepared + "fru drop\ncycle\n",
         ErrorCode::kAlreadyReported, ""},
        // The last pass is skipped, the FRU failure is the result.
        {"fru write", ErrorCode::kEepromWriteFailed, upToPef + "fru write\ncycle\n",
         ErrorCode::kEepromWriteFailed, ""},
        {"sdr B.SDR", ErrorCode::kAlreadyReported, upToPef + "fru write\n" + lastPass + "cycle\n",
         ErrorCode::kAlreadyReported, ""},
        {"cycle", ErrorCode::kBmcSendFailed, upToPef + "fru write\n" + lastPass + "cycle\n",
         ErrorCode::kBmcSendFailed, ""},
    };
    // The rows show that a failing PEF check or PEF write surfaces as kPefWriteFailed with its
    // message, that a failing unlock skips only the option-off, and that every row, even a failed
    // one, ends with the refresh's cycle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        WorkRig s;
        s.onMbmc();
        // An empty name leaves the failure map untouched, so the first row runs clean.
        if (*c.failing != '\0')
            s.failures[c.failing] = c.code;
        EXPECT_EQ(s.run(kFullScript), c.result);
        EXPECT_EQ(s.callText(), c.calls);
        if (*c.printed != '\0') {
            EXPECT_NE(s.out().find(c.printed), std::string::npos) << s.out();
        }
        // No failed run may print the closing line.
        if (c.result != ErrorCode::kSuccess) {
            EXPECT_EQ(s.out().find(kClosingLine), std::string::npos);
        }
    }
}

// Without onMbmc the rig is a KCS board: the SDR passes have no unlock or option steps, the table
// file is neither checked nor written, and the other steps keep the same order.
TEST(CarryOut, KcsBoardHasNoUnlockAndNoTables) {
    WorkRig s;
    ASSERT_EQ(s.run(kFullScript), ErrorCode::kSuccess);
    EXPECT_EQ(s.callText(),
              "check A.SDR\ncheck P.PEF\ncheck B.SDR\nfru BOARD.FRU\nfru PANEL.FRU\nsdr A.SDR\npef "
              "P.PEF\nfru write\nsdr B.SDR\ncycle\n");
}

// Each file's identification block sets the description formats the run
// reads with: the FRU targets are read with what the files written before
// them left, not with what a file of the last pass says.
TEST(CarryOut, FruTargetsAreReadWithTheFormatsOfTheFilesBeforeThem) {
    WorkRig s;
    ScriptServices& services = s.hooks.services;
    const auto check = services.checkFile;
    // The wrapped check sets newFormat only while P.PEF is checked, so the last check, of B.SDR,
    // leaves it false before any target is prepared.
    services.checkFile = [&](TargetKind kind, std::string_view name, ScriptServices::Names names) {
        s.rig.run.bmc.newFormat = name == "P.PEF";
        return check(kind, name, names);
    };
    std::vector<bool> seen;
    const auto prepare = services.prepareFru;
    // Records the format in force at each preparation, before handing the target to the real step.
    services.prepareFru = [&](FruTarget& target) {
        seen.push_back(s.rig.run.bmc.newFormat);
        return prepare(target);
    };
    ASSERT_EQ(s.run(kFullScript), ErrorCode::kSuccess);
    // Preparing BOARD.FRU comes straight after checking B.SDR, so B's check has already changed
    // the format when the targets are read.
    EXPECT_EQ(s.callText().find("check B.SDR\nfru BOARD.FRU"), s.callText().find("check B.SDR"));
    // Both targets see true, the value P.PEF's check left, not the false that B.SDR's check set.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

// Nothing written (all compared): no closing line.
TEST(CarryOut, ClosingLineOnlyWhenSomethingWasWritten) {
    WorkRig s;
    // A compare-only SDR file is still checked and passed to the SDR step, yet the run counts as
    // writing nothing, so no closing line.
    ASSERT_EQ(s.run("SDRNAME A.SDR COMPARE\n"), ErrorCode::kSuccess);
    EXPECT_EQ(s.callText(), "check A.SDR\nsdr A.SDR\n");
    EXPECT_EQ(s.out().find(kClosingLine), std::string::npos);
}

// IFDIFFSKIP: a target whose device differs is passed over with the one
// after it; without the mark the difference ends the run.
TEST(CarryOut, IfDiffSkipPassesOverTheNextTarget) {
    // Per row: the script, the exact call log, the result, and whether the skip message is
    // printed.
    const struct {
        const char* script;
        const char* calls;
        ErrorCode result;
        bool skipped;
    } cases[] = {
        {"FRUNAME BOARD.FRU IFDIFFSKIP\nFRUNAME PANEL.FRU\nFRUNAME SYSTEM\nFRUAREA BOARD\n",
         "fru BOARD.FRU\nfru SYSTEM\nfru write\n", ErrorCode::kSuccess, true},
        {"FRUNAME PANEL.FRU\nFRUNAME BOARD.FRU IFDIFFSKIP\nFRUNAME SYSTEM\nFRUAREA BOARD\n",
         "fru PANEL.FRU\nfru BOARD.FRU\nfru write\n", ErrorCode::kSuccess, true},
        {"FRUNAME BOARD.FRU\nFRUNAME PANEL.FRU\n", "fru BOARD.FRU\nfru drop\n",
         ErrorCode::kHeaderAreaDiffers, false},
    };
    // Row one: BOARD.FRU differs and PANEL.FRU, the next target, is never prepared. Row two:
    // PANEL.FRU is prepared and SYSTEM, after the failing BOARD.FRU, is passed over. Row three,
    // with no mark: the targets are dropped and the difference is the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        WorkRig s;
        // Every row makes preparing BOARD.FRU report a differing header area.
        s.failures["fru BOARD.FRU"] = ErrorCode::kHeaderAreaDiffers;
        EXPECT_EQ(s.run(c.script), c.result);
        EXPECT_EQ(s.callText(), c.calls);
        EXPECT_EQ(s.out().find("Corrupt FRU not found, skipping to next power supply.\n") !=
                      std::string::npos,
                  c.skipped);
    }
}

// The SDR run log: the first pass writes it fresh, the last adds to it.
TEST(CarryOut, SdrRunLogIsFreshThenAppended) {
    WorkRig s;
    // With the run log on, the first pass replaces the old text in SDR.TMP.
    s.rig.run.settings.runLog = true;
    s.rig.dos.put("SDR.TMP", "old text\r\n");
    // The SDR step only prints a line; each printed line reaches the log with a CRLF ending, e.g.
    // "programming A.SDR\n" becomes "programming A.SDR\r\n".
    s.hooks.services.programSdrFile = [&s](std::string_view name, ScriptServices::Names) {
        return s.rig.lib.say("programming " + std::string(name) + "\n");
    };
    ASSERT_EQ(s.run("SDRNAME A.SDR FIRST\nSDRNAME B.SDR LAST\n"), ErrorCode::kSuccess);
    // A's line from the first pass precedes B's from the last pass, and the old text is gone.
    EXPECT_EQ(s.rig.dos.contents("SDR.TMP"), "programming A.SDR\r\nprogramming B.SDR\r\n");
}

// The FRU run log: written fresh while the targets are prepared, added to
// when they are written after the SDR first pass.
TEST(CarryOut, FruRunLogKeepsThePreparationAndTheWriting) {
    WorkRig s;
    s.rig.run.settings.runLog = true;
    s.rig.dos.put("FRU.TMP", "old text\r\n");
    ScriptServices& services = s.hooks.services;
    // The stubs print a line on preparing, and on committing only when asked to write, so a drop
    // would leave no line.
    services.prepareFru = [&s](FruTarget& target) {
        return s.rig.lib.say("reading " + target.fileName + "\n");
    };
    services.commitFru = [&s](bool write) {
        return write ? s.rig.lib.say("writing\n") : ErrorCode::kSuccess;
    };
    ASSERT_EQ(s.run("SDRNAME A.SDR FIRST\nFRUNAME BOARD.FRU\nFRUAREA BOARD\n"),
              ErrorCode::kSuccess);
    // The reading line, logged while preparing, is followed by the writing line, added after the
    // SDR first pass; the old text is gone.
    EXPECT_EQ(s.rig.dos.contents("FRU.TMP"), "reading BOARD.FRU\r\nwriting\r\n");
}

// A failed run names every target it changed and left so, with its backup
// and the command that puts it back; a target put back or only compared is
// not named.
TEST(CarryOut, FailedRunNamesWhatStaysChanged) {
    constexpr const char* kHeading = "** The run failed after writing to the board; these were "
                                     "written (or their writing was tried) and not put back:\n";
    const std::string sdrLine = "**   SDR repository (A.SDR): backup SDR-1.SDR (pellam /SDR "
                                "SDR-1.SDR puts it back)\n";
    const std::string fruLine =
        "**   FRU device IMBDEVICE FF 20 (BOARD.FRU): backup FRU-1.BIN (pellam --restore-fru "
        "FRU-1.BIN /D FRU puts it back)\n";
    const std::string eepromLine =
        "**   FRU device AT24C02 03 A0 (PANEL.FRU): backup FRU-2.BIN (pellam --restore-fru "
        "FRU-2.BIN /D FRU AT24C02 03 A0 puts it back)\n";
    const std::string pefLine = "**   PEF table (P.PEF): no backup was made\n";
    const struct {
        const char* name;
        const char* script;
        bool fruFails; // the last FRU device written fails and is put back
        std::string said;
    } cases[] = {
        {"all written", "SDRNAME A.SDR FIRST\nPEFNAME P.PEF\nFRUNAME BOARD.FRU\nFRUAREA BOARD\n",
         false, ""},
        {"SDR and PEF stay",
         "SDRNAME A.SDR FIRST\nPEFNAME P.PEF\nFRUNAME BOARD.FRU\nFRUAREA BOARD\n", true,
         kHeading + sdrLine + pefLine},
        {"first FRU device stays",
         "FRUNAME BOARD.FRU\nFRUAREA BOARD\nFRUNAME PANEL.FRU\nFRUAREA BOARD\n", true,
         kHeading + fruLine},
        // A device behind another controller is named as /D FRU takes it.
        {"EEPROM stays", "FRUNAME PANEL.FRU\nFRUAREA BOARD\nFRUNAME BOARD.FRU\nFRUAREA BOARD\n",
         true, kHeading + eepromLine},
        {"compared only", "SDRNAME A.SDR COMPARE FIRST\nFRUNAME BOARD.FRU\nFRUAREA BOARD\n", true,
         ""},
        // The clear acts at once; the line after it fails the script.
        {"cleared, then a line fails", "CLEARSDR\nFRUFIELD S# ABC\n", false,
         std::string(kHeading) +
             "**   SDR repository (cleared): backup SDR-0.SDR (pellam /SDR SDR-0.SDR puts "
             "it back)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkRig s;
        RunContext& run = s.rig.run;
        ScriptServices& services = s.hooks.services;
        // Records one target as changed: opens a record entry, holds it active while marking it
        // written, sets its action to Compare in a compare-only run and Write otherwise, and, when
        // a backup name is given, records it both under /work/ and as saved.
        const auto written = [&run](TargetKind kind, std::string_view file, std::string backup) {
            const std::size_t index = run.record.open(kind, std::string(file));
            const ActiveTarget active(run.record, index);
            run.record.at(index).written = true;
            run.record.at(index).action =
                run.compareOnly ? TargetAction::Compare : TargetAction::Write;
            // Named as saved in the run's folder; the record also keeps the
            // absolute path.
            if (!backup.empty())
                run.record.backupMade("/work/" + backup, backup);
            return index;
        };
        services.clearSdrRepository = [&] {
            // The clear is recorded with no file name, which the report shows as "cleared", and
            // its action is then overwritten with Clear.
            const std::size_t index = written(TargetKind::Sdr, "", "SDR-0.SDR");
            run.record.at(index).action = TargetAction::Clear;
            return ErrorCode::kSuccess;
        };
        services.programSdrFile = [&](std::string_view name, ScriptServices::Names) {
            written(TargetKind::Sdr, name, "SDR-1.SDR");
            return ErrorCode::kSuccess;
        };
        services.programPefFile = [&](std::string_view name, ScriptServices::Names) {
            // The PEF write gives no backup name, which the report shows as "no backup was made".
            written(TargetKind::Pef, name, "");
            return ErrorCode::kSuccess;
        };
        std::vector<FruTarget*> targets;
        // Preparation only keeps a pointer to each target, in preparation order, for the commit to
        // walk.
        services.prepareFru = [&](FruTarget& target) {
            targets.push_back(&target);
            return ErrorCode::kSuccess;
        };
        // A drop does nothing; a write records each prepared target as a written FRU device with
        // its own backup.
        services.commitFru = [&](bool write) {
            if (!write)
                return ErrorCode::kSuccess;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                // PANEL.FRU is recorded as an AT24C02 device at 03 A0 with backup FRU-2.BIN, any
                // other file as IMBDEVICE FF 20 with FRU-1.BIN; the report prints these bytes in
                // hex.
                const bool eeprom = targets[i]->fileName == "PANEL.FRU";
                const std::size_t index = written(TargetKind::Fru, targets[i]->fileName,
                                                  eeprom ? "FRU-2.BIN" : "FRU-1.BIN");
                run.record.at(index).fru =
                    FruDeviceId{eeprom ? "AT24C02" : "IMBDEVICE",
                                0x20,
                                static_cast<std::uint8_t>(eeprom ? 0x03 : 0xFF),
                                static_cast<std::uint8_t>(eeprom ? 0xA0 : 0x20),
                                0,
                                0};
                // With fruFails the last target is marked put back and the commit fails, so only
                // the targets before it stay changed and are named.
                if (c.fruFails && i + 1 == targets.size()) {
                    run.record.at(index).restored = Restore::Restored;
                    return ErrorCode::kEepromWriteFailed;
                }
            }
            return ErrorCode::kSuccess;
        };
        // The run succeeds exactly when nothing is to be said and no FRU write fails: "cleared,
        // then a line fails" fails on its second line, and "compared only" fails with nothing
        // said, since its SDR file was only compared and its FRU target put back.
        EXPECT_EQ(s.run(c.script) == ErrorCode::kSuccess, c.said.empty() && !c.fruFails);
        const std::size_t at = s.out().find("** The run failed");
        // Everything from the heading to the end of the output must equal the expected text, or be
        // empty when no heading was printed.
        EXPECT_EQ(at == std::string::npos ? std::string() : s.out().substr(at), c.said) << s.out();
    }
}

// The clear acts at once, so it is logged before the PEF check, which waits for the carrying out
// at the end.
TEST(ImmediateCommands, ClearSdrStepsAndTheirFailures) {
    const struct {
        bool mbmc;
        const char* failing;
        ErrorCode code;
        const char* calls;
        ErrorCode result;
    } cases[] = {
        {false, "", ErrorCode::kSuccess, "clear sdr\ncheck P.PEF\npef P.PEF\n",
         ErrorCode::kSuccess},
        {false, "clear sdr", ErrorCode::kSdrClearFailed, "clear sdr\n", ErrorCode::kSdrClearFailed},
        {true, "", ErrorCode::kSuccess,
         "unlock\noption off\nclear sdr\noption on\nrelock\ncheck P.PEF\npef P.PEF\n",
         ErrorCode::kSuccess},
        {true, "unlock", ErrorCode::kBmcFlashFailed, "unlock\noption on\nrelock\n",
         ErrorCode::kBmcFlashFailed},
        {true, "clear sdr", ErrorCode::kSdrClearFailed,
         "unlock\noption off\nclear sdr\noption on\nrelock\n", ErrorCode::kSdrClearFailed},
        // The relock's failure comes before that of the option bit.
        {true, "relock", ErrorCode::kBmcSendFailed,
         "unlock\noption off\nclear sdr\noption on\nrelock\n", ErrorCode::kBmcSendFailed},
        {true, "option on", ErrorCode::kBmcFlashFailed,
         "unlock\noption off\nclear sdr\noption on\nrelock\n", ErrorCode::kBmcFlashFailed},
    };
    // A failing unlock skips the option-off and the clear but still sets the option bit and
    // relocks; a failing clear, relock or option-on still runs every step, and that step's code
    // becomes the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mbmc ? "mBMC " : "KCS ") + c.failing);
        WorkRig s;
        if (c.mbmc)
            s.onMbmc();
        if (*c.failing != '\0')
            s.failures[c.failing] = c.code;
        // The PEF file is recorded before the clear: a failing clear leaves
        // it undone.
        EXPECT_EQ(s.run("PEFNAME P.PEF\nCLEARSDR\n"), c.result);
        EXPECT_EQ(s.callText(), c.calls);
    }
}

TEST(ImmediateCommands, MbmcPgmWritesOnTheMbmcInterfaceAndPutsItBack) {
    // Per row: whether the board is mBMC, whether a password is given, the script line, the call
    // made to fail and its code, the log before the PEF steps, the result, and text that must be
    // printed.
    const struct {
        const char* name;
        bool mbmc;
        bool password;
        const char* line;
        const char* failing;
        ErrorCode code;
        const char* calls;
        ErrorCode result;
        const char* printed;
    } cases[] = {
        {"KCS board", false, false, "MBMC_PGM 0040 3C", "", ErrorCode::kSuccess,
         "enable smbus\nfind smbus\nunlock\nwrite 0040 1\nrelock\ndisable smbus\n",
         ErrorCode::kSuccess,
         "Writing byte to BMC Internal Flash..\nByte was successfully written!\n"},
        {"enable retried three times", false, false, "MBMC_PGM 0040 3C", "enable smbus",
         ErrorCode::kBmcFlashFailed,
         "enable smbus\nenable smbus\nenable smbus\nfind smbus\nunlock\nwrite 0040 1\nrelock\n"
         "disable smbus\n",
         ErrorCode::kSuccess, "Byte was successfully written!\n"},
        {"mBMC board", true, false, "MBMC_PGM 0040 3C", "", ErrorCode::kSuccess,
         "unlock\nwrite 0040 1\nrelock\n", ErrorCode::kSuccess, "Byte was successfully written!\n"},
        {"config byte without password", true, false, "MBMC_PGM 003A 03", "", ErrorCode::kSuccess,
         "unlock\nrelock\n", ErrorCode::kSuccess, "Internal Flash..\n"},
        {"config byte with password", true, true, "MBMC_PGM 003a 03", "", ErrorCode::kSuccess,
         "unlock\nwrite 003A 17 short\nrelock\n", ErrorCode::kSuccess, "successfully written!"},
        {"not hex", false, false, "MBMC_PGM 00X0 3C", "", ErrorCode::kSuccess,
         "enable smbus\nfind smbus\ndisable smbus\n", ErrorCode::kBadScriptArgument, ""},
        {"unlock fails", false, false, "MBMC_PGM 0040 3C", "unlock", ErrorCode::kBmcFlashFailed,
         "enable smbus\nfind smbus\nunlock\ndisable smbus\n", ErrorCode::kBmcFlashFailed, ""},
        // The write's failure is the result when the relock works.
        {"write fails", true, false, "MBMC_PGM 0040 3C", "write 0040 1", ErrorCode::kBmcFlashFailed,
         "unlock\nwrite 0040 1\nrelock\n", ErrorCode::kBmcFlashFailed,
         "Writing byte to BMC Internal Flash..\nError, BMC flash operation failed\n"},
        {"write and relock fail", true, false, "MBMC_PGM 0040 3C", "write 0040 1",
         ErrorCode::kBmcSendFailed, "unlock\nwrite 0040 1\nrelock\n", ErrorCode::kBmcSendFailed,
         "Writing byte to BMC Internal Flash..\nError, BMC flash operation failed\n"},
        {"relock fails", true, false, "MBMC_PGM 0040 3C", "relock", ErrorCode::kBmcSendFailed,
         "unlock\nwrite 0040 1\nrelock\n", ErrorCode::kBmcSendFailed, "successfully written!"},
    };
    // On a KCS board the write is wrapped by enabling, finding and disabling SMBus, and the
    // disable still runs after a bad argument or a failed unlock; on mBMC these steps are absent;
    // byte 003A is written only with a password, as a 17-byte write, and its lowercase form is
    // accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkRig s;
        if (c.mbmc)
            s.onMbmc();
        // The board's own interface kind, SMBus base and slave address, taken before the run, must
        // be unchanged afterwards.
        const InterfaceKind kind = s.rig.run.bmc.interfaceKind;
        const std::uint16_t base = s.transport.smbusBase;
        const std::uint16_t slave = s.transport.smbusSlaveAddress;
        s.rig.run.password.given = c.password;
        // Every password byte is 0x11, so a password carried in a write shows at its end.
        s.rig.run.password.bytes.fill(0x11);
        // In the retry row the enable is made to fail; the log shows three tries, after which the
        // run goes on and succeeds.
        if (*c.failing != '\0')
            s.failures[c.failing] = c.code;
        // This row also fails the relock, and the relock's code, not the write's, becomes the
        // result.
        if (std::string_view(c.name) == "write and relock fail")
            s.failures["relock"] = ErrorCode::kBmcSendFailed;
        // The SET after the command runs only when the command succeeded.
        EXPECT_EQ(s.run(std::string(c.line) + "\nPEFNAME P.PEF\n"), c.result);
        std::string calls = c.calls;
        // The PEF steps belong in the expected log only when the line succeeded.
        if (c.result == ErrorCode::kSuccess)
            calls += "check P.PEF\npef P.PEF\n";
        EXPECT_EQ(s.callText(), calls);
        EXPECT_NE(s.out().find(c.printed), std::string::npos) << s.out();
        // The interface is the board's own again.
        EXPECT_EQ(s.rig.run.bmc.interfaceKind, kind);
        EXPECT_EQ(s.transport.smbusBase, base);
        EXPECT_EQ(s.transport.smbusSlaveAddress, slave);
        if (!s.writes.empty()) {
            // On either board kind each write goes out on the mBMC interface to slave address
            // 0x84.
            EXPECT_EQ(s.kindAtWrite, InterfaceKind::Mbmc);
            EXPECT_EQ(s.slaveAtWrite, 0x84);
            const std::string line = c.line;
            // The first written byte is the line's last two hex digits, e.g. "MBMC_PGM 0040 3C"
            // writes 0x3C.
            EXPECT_EQ(s.writes[0][0], std::stoi(line.substr(line.size() - 2), nullptr, 16));
        }
        if (c.password && !s.writes.empty()) {
            // With a password the 17-byte write holds the data byte first and a password byte
            // last.
            ASSERT_EQ(s.writes[0].size(), 17u);
            EXPECT_EQ(s.writes[0][16], 0x11);
        }
    }
}

TEST(ImmediateCommands, MbmcRmwReadsThenWritesTheMaskedByte) {
    const struct {
        const char* name;
        const char* failing;
        ErrorCode code;
        const char* calls;
        ErrorCode result;
    } cases[] = {
        {"works", "", ErrorCode::kSuccess, "read 0050\nunlock\nwrite 0050 1\nrelock\n",
         ErrorCode::kSuccess},
        {"read fails before the unlock", "read 0050", ErrorCode::kBmcSendFailed, "read 0050\n",
         ErrorCode::kBmcFlashFailed},
        {"unlock fails, no relock", "unlock", ErrorCode::kBmcFlashFailed, "read 0050\nunlock\n",
         ErrorCode::kBmcFlashFailed},
        {"write fails", "write 0050 1", ErrorCode::kBmcFlashFailed,
         "read 0050\nunlock\nwrite 0050 1\nrelock\n", ErrorCode::kBmcFlashFailed},
    };
    // A failing read stops before the unlock, and its kBmcSendFailed comes back as
    // kBmcFlashFailed; a failing unlock leaves out the relock, while a failing write still
    // relocks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkRig s;
        s.onMbmc();
        // The byte read back from the mBMC is 0x5A.
        s.memoryByte = 0x5A;
        if (*c.failing != '\0')
            s.failures[c.failing] = c.code;
        EXPECT_EQ(s.run("MBMC_RMW 0050 F0 03\n"), c.result);
        EXPECT_EQ(s.callText(), c.calls);
        if (c.result == ErrorCode::kSuccess) {
            // Exactly one write goes out, and it is one byte long.
            ASSERT_EQ(s.writes.size(), 1u);
            EXPECT_EQ(s.writes[0], std::vector<std::uint8_t>{0x53}); // 5Ah AND F0h OR 03h
        }
    }
}

} // namespace
} // namespace pellam
