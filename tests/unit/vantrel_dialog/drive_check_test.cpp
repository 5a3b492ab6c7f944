/*
 * Checks checkDrive against a FakeDos whose drive A is set up differently in each case, asserting
 * the DriveAccess verdict and that the probe file it creates never stays on the drive. The table
 * pairs each drive setup, given as three positional settings, and whether the root already lists a
 * file with the expected verdict. The later tests check that the probe picks a name not already in
 * use, and that a bare backslash checks whichever drive is current.
 */
#include "dos_fakes.h"
#include "dosfiles/drive_check.h"

#include <gtest/gtest.h>

namespace vantrel::dosfiles::test {
namespace {

using platform::DosError;
using screen::test::FakeDos;

TEST(DriveCheck, ResultFollowsTheCreationFailure) {
    struct Case {
        const char* name;
        FakeDos::Drive drive;
        bool rootHasFiles;
        DriveAccess result;
    };
    // The creation failure picks the verdict. Write-protected drives read as kReadable and
    // not-ready ones as kUnusable. AccessDenied is the one failure where a listed root file
    // matters: with OLD.SEL present it gives kReadable, without it kUnusable.
    const Case cases[] = {
        {"writable", {}, false, DriveAccess::kWritable},
        {"write-protected", {true, false, DosError::None}, true, DriveAccess::kReadable},
        {"write-protected and empty", {true, false, DosError::None}, false, DriveAccess::kReadable},
        {"not ready", {false, true, DosError::None}, true, DriveAccess::kUnusable},
        // The critical error decides even when the root could be listed.
        {"not ready on creation", {false, false, DosError::NotReady}, true, DriveAccess::kUnusable},
        {"refused, root has files",
         {false, false, DosError::AccessDenied},
         true,
         DriveAccess::kReadable},
        {"refused, root empty",
         {false, false, DosError::AccessDenied},
         false,
         DriveAccess::kUnusable},
        {"path not found", {false, false, DosError::PathNotFound}, false, DriveAccess::kUnusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDos dos;
        dos.addDrive('C');
        dos.addDrive('A', c.drive);
        if (c.rootHasFiles) {
            dos.addFile("A:\\OLD.SEL");
        }
        EXPECT_EQ(checkDrive(dos, "A:\\"), c.result);
        // Nothing is left behind on the drive.
        EXPECT_EQ(dos.created().size(), c.result == DriveAccess::kWritable ? 1u : 0u);
        for (const std::string& path : dos.created()) {
            EXPECT_FALSE(dos.exists(path));
        }
    }
}

TEST(DriveCheck, TemporaryFileIsFreshAndRemoved) {
    FakeDos dos;
    dos.addDrive('C');
    // Both existing temporary names are taken, so the probe has to choose a third name rather than
    // reuse or truncate either.
    dos.addFile("C:\\VTDC0000.TMP", "keep me");
    dos.addFile("C:\\VTDC0001.TMP", "keep me too");
    EXPECT_EQ(checkDrive(dos, "C:\\"), DriveAccess::kWritable);
    ASSERT_EQ(dos.created().size(), 1u);
    EXPECT_FALSE(dos.exists(dos.created().front()));
    // The wildcard still finds only the two files placed before the check, so the probe file was
    // deleted.
    EXPECT_EQ(dos.find("C:\\*.*").size(), 2u);
    auto kept =
        dos.open("C:\\VTDC0000.TMP", platform::FileMode::Read, platform::Translation::Binary);
    ASSERT_TRUE(kept.file);
    // 7 is the length of "keep me", so the existing file was neither overwritten nor truncated by
    // the probe.
    EXPECT_EQ(kept.file->size(), 7u);
}

TEST(DriveCheck, BackslashAloneChecksTheCurrentDrive) {
    FakeDos dos;
    dos.addDrive('C');
    dos.addDrive('A', {true, false, DosError::None});
    // With write-protected A current, "\\" resolves to A and gives kReadable; after C is selected
    // the same path probes C, and the only created file starts with "C:\\".
    dos.selectDrive('A');
    EXPECT_EQ(checkDrive(dos, "\\"), DriveAccess::kReadable);
    dos.selectDrive('C');
    EXPECT_EQ(checkDrive(dos, "\\"), DriveAccess::kWritable);
    ASSERT_EQ(dos.created().size(), 1u);
    EXPECT_EQ(dos.created().front().substr(0, 3), "C:\\");
}

} // namespace
} // namespace vantrel::dosfiles::test
