/*
 * Checks how openRunLog and closeRunLog handle the optional run log through the fake platform's
 * Rig. Without settings.runLog a log object is still made, but its text never reaches a file. With
 * the flag, each RunLogKind writes its own .TMP file and turns each "\n" into "\r\n". If the open
 * in the current directory fails, the log goes to the root of drive C; if every open fails, the
 * kind's own error code comes back, nothing is printed and run.runLog stays empty.
 */
#include "../pellam_input/fake_platform.h"
#include "core/run_log.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Rig;

TEST(RunLog, WithoutTheFlagTextIsDiscarded) {
    Rig rig;
    ASSERT_EQ(openRunLog(rig.run, RunLogKind::Fru), ErrorCode::kSuccess);
    ASSERT_TRUE(rig.run.runLog);
    EXPECT_TRUE(rig.run.runLog->write("progress\n"));
    EXPECT_TRUE(closeRunLog(rig.run));
    // Writing and closing both report success even though no file is ever created.
    EXPECT_TRUE(rig.dos.files.empty());
}

TEST(RunLog, WithTheFlagEachKindWritesItsFileInTheCurrentDirectory) {
    const std::pair<RunLogKind, const char*> kinds[] = {
        {RunLogKind::Cfg, "C:\\CFG.TMP"}, {RunLogKind::Smb, "C:\\SMB.TMP"},
        {RunLogKind::Fru, "C:\\FRU.TMP"}, {RunLogKind::Sdr, "C:\\SDR.TMP"},
        {RunLogKind::Tbl, "C:\\TBL.TMP"}, {RunLogKind::Pef, "C:\\PEF.TMP"},
    };
    for (const auto& [kind, file] : kinds) {
        SCOPED_TRACE(file);
        Rig rig;
        rig.run.settings.runLog = true;
        ASSERT_EQ(openRunLog(rig.run, kind), ErrorCode::kSuccess);
        rig.run.runLog->write("line\n");
        closeRunLog(rig.run);
        EXPECT_EQ(rig.dos.contents(file), "line\r\n");
    }
}

TEST(RunLog, FallsBackToTheRootOfDriveC) {
    Rig rig;
    rig.dos.cwd = "\\WORK";
    rig.run.settings.runLog = true;
    // FRU.TMP is made to fail while the current directory is \WORK, yet the open still succeeds,
    // and the checks below show where the file went.
    rig.dos.failOpen("FRU.TMP");
    ASSERT_EQ(openRunLog(rig.run, RunLogKind::Fru), ErrorCode::kSuccess);
    rig.run.runLog->write("x\n");
    closeRunLog(rig.run);
    EXPECT_EQ(rig.dos.contents("C:\\FRU.TMP"), "x\r\n");
    EXPECT_FALSE(rig.dos.exists("C:\\WORK\\FRU.TMP"));
}

TEST(RunLog, EachKindHasItsOwnOpenFailure) {
    const std::pair<RunLogKind, ErrorCode> kinds[] = {
        {RunLogKind::Cfg, ErrorCode::kCfgLogOpenFailed},
        {RunLogKind::Smb, ErrorCode::kSmbLogOpenFailed},
        {RunLogKind::Fru, ErrorCode::kFruLogOpenFailed},
        {RunLogKind::Sdr, ErrorCode::kSdrLogOpenFailed},
        {RunLogKind::Tbl, ErrorCode::kTblLogOpenFailed},
        {RunLogKind::Pef, ErrorCode::kPefLogOpenFailed},
    };
    for (const auto& [kind, code] : kinds) {
        SCOPED_TRACE(toNumber(code));
        Rig rig;
        rig.run.settings.runLog = true;
        // All six names fail, so the code returned can only come from the kind asked for.
        for (const char* name : {"CFG.TMP", "SMB.TMP", "FRU.TMP", "SDR.TMP", "TBL.TMP", "PEF.TMP"})
            rig.dos.failOpen(name);
        EXPECT_EQ(openRunLog(rig.run, kind), code);
        EXPECT_FALSE(rig.run.runLog);
        EXPECT_EQ(rig.out.text(), "");
    }
}

} // namespace
} // namespace pellam
