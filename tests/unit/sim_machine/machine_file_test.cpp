/*
 * Tests MachineFile, which reads a machine description from disk and holds it exclusively until
 * the returned object is destroyed, saving by replacing the file. Each test starts from a fixture
 * file with two diskettes, so a value of 2 shows the file itself was read. Two attempts on a held
 * path must fail, whether through open, create or openOrCreate. The tests check that saves keep
 * the hold, the mode and the symlink, and leave no temporary file. They also check that refusals
 * name the path and never touch what is on disk.
 */
#include "sim/machine/machine_file.h"
#include "sim/machine/machine_json.h"
#include "temp_dir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace sim {
namespace {

class MachineFileTest : public ::testing::Test {
  protected:
    // The diskette count of 2 is what later tests read back to confirm they got the fixture file
    // and not a fresh state.
    void SetUp() override {
        path_ = dir_.file("machine.json");
        MachineState state;
        state.diskettes = 2;
        TempDir::write(path_, machineToText(state));
    }
    // EXPECT_NE does not stop the test, so the result can still be null, and callers assert on it
    // before dereferencing.
    std::unique_ptr<MachineFile> open() {
        std::string error;
        auto file = MachineFile::open(path_, error);
        EXPECT_NE(file, nullptr) << error;
        return file;
    }

    TempDir dir_;
    std::string path_;
};

// The hold belongs to the object: create is refused with the same text as open, and only after
// reset releases the first holder does a new open succeed.
TEST_F(MachineFileTest, SecondOpenFailsWhileTheFirstHoldsTheFile) {
    auto first = open();
    ASSERT_NE(first, nullptr);
    std::string error;
    EXPECT_EQ(MachineFile::open(path_, error), nullptr);
    EXPECT_EQ(error, path_ + ": in use by another run");
    error.clear();
    EXPECT_EQ(MachineFile::create(path_, MachineState{}, error), nullptr);
    EXPECT_EQ(error, path_ + ": in use by another run");
    first.reset();
    EXPECT_NE(open(), nullptr);
}

// Saving twice replaces the file on disk, yet a second run is still turned away afterwards, so the
// exclusion survives each replacement.
TEST_F(MachineFileTest, TheLockHoldsAcrossSaves) {
    auto first = open();
    ASSERT_NE(first, nullptr);
    std::string error;
    ASSERT_TRUE(first->save(error)) << error;
    ASSERT_TRUE(first->save(error)) << error;
    EXPECT_EQ(MachineFile::open(path_, error), nullptr);
    EXPECT_EQ(error, path_ + ": in use by another run");
}

// The inner scope destroys the first holder before reopening; otherwise the reopen would be
// refused as in use.
TEST_F(MachineFileTest, SaveReplacesTheFileAndLeavesNothingElse) {
    {
        auto file = open();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->state().diskettes, 2);
        file->state().diskettes = 0;
        // SEL entries are exactly 16 bytes, which the reader enforces.
        file->state().sel.entries.push_back(Bytes(16, 0x11));
        std::string error;
        ASSERT_TRUE(file->save(error)) << error;
    }
    auto again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->state().diskettes, 0);
    EXPECT_EQ(again->state().sel.entries, std::vector<Bytes>{Bytes(16, 0x11)});
    // The listing has one name per entry followed by a space, so this exact string means no
    // temporary file remains beside the saved one.
    EXPECT_EQ(dir_.listing(), "machine.json ");
}

TEST_F(MachineFileTest, SaveKeepsTheFileMode) {
    ::chmod(path_.c_str(), 0640);
    auto file = open();
    ASSERT_NE(file, nullptr);
    std::string error;
    ASSERT_TRUE(file->save(error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // The 07777 mask keeps only the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A save that cannot finish writing (here: the process may write only a few
// bytes to any file) leaves the old file as it was and no temporary file.
TEST_F(MachineFileTest, FailedSaveLeavesTheOldFileIntact) {
    std::string before = TempDir::read(path_);
    auto file = open();
    ASSERT_NE(file, nullptr);
    // A hundred 16-byte entries make the new text far longer than the 64-byte limit set below, so
    // the write must fail partway.
    file->state().sel.entries.assign(100, Bytes(16, 0x22));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it turns
    // the overrun into a failed write that save must report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::string error;
    bool saved_ok = file->save(error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    // rfind with position 0 is a prefix test: the message starts with the path and "cannot save",
    // and the system's reason follows.
    EXPECT_EQ(error.rfind(path_ + ": cannot save: ", 0), 0u) << error;
    EXPECT_EQ(TempDir::read(path_), before);
    EXPECT_EQ(dir_.listing(), "machine.json ");
    // The run still holds the file and can save once writing works again.
    ASSERT_TRUE(file->save(error)) << error;
    EXPECT_NE(TempDir::read(path_), before);
}

// A FIFO would block the open (or feed endless data), a device the same:
// both are refused at once.
TEST_F(MachineFileTest, OnlyRegularFilesAreMachineFiles) {
    const std::string fifo = dir_.file("fifo.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO and a character device are both refused by name, by open and by openOrCreate alike.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(MachineFile::open(path, error), nullptr);
        EXPECT_EQ(error, path + ": not a regular file");
        bool created = true;
        EXPECT_EQ(MachineFile::openOrCreate(path, MachineState{}, created, error), nullptr);
        EXPECT_EQ(error, path + ": not a regular file");
    }
}

TEST_F(MachineFileTest, ASaveThroughASymbolicLinkReplacesItsTarget) {
    const std::string link = dir_.file("link.json");
    // The link target is relative and resolves inside the temp directory, next to the link.
    std::filesystem::create_symlink("machine.json", link);
    {
        std::string error;
        auto file = MachineFile::open(link, error);
        ASSERT_NE(file, nullptr) << error;
        EXPECT_EQ(file->state().diskettes, 2);
        file->state().diskettes = 1;
        ASSERT_TRUE(file->save(error)) << error;
        // The target is the file held: a second run through either name waits.
        EXPECT_EQ(MachineFile::open(path_, error), nullptr);
    }
    // After the save the link is still a link and the change landed in machine.json.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    MachineState state;
    std::string error;
    ASSERT_TRUE(machineFromText(TempDir::read(path_), state, error)) << error;
    EXPECT_EQ(state.diskettes, 1);
}

TEST_F(MachineFileTest, ADanglingLinkIsNamedNotReplaced) {
    const std::string link = dir_.file("dangling.json");
    std::filesystem::create_symlink("gone.json", link);
    std::string error;
    bool created = true;
    // openOrCreate refuses instead of creating gone.json through the link, and the message quotes
    // the link's target as stored.
    EXPECT_EQ(MachineFile::openOrCreate(link, MachineState{}, created, error), nullptr);
    EXPECT_EQ(error, link + ": symbolic link to gone.json, which does not exist");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("gone.json")));
}

TEST_F(MachineFileTest, OpenRemovesTempFilesOfAnInterruptedSave) {
    // Only the leftover of this file with a short suffix is removed; another file's leftover and a
    // name with a longer suffix stay untouched.
    TempDir::write(dir_.file(".machine.json.tmp-Ab12Cd"), "{\"half\": ");
    TempDir::write(dir_.file(".other.json.tmp-Ab12Cd"), "kept");
    TempDir::write(dir_.file(".machine.json.tmp-long-name"), "kept");
    auto file = open();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir_.file(".machine.json.tmp-Ab12Cd")));
    EXPECT_TRUE(std::filesystem::exists(dir_.file(".other.json.tmp-Ab12Cd")));
    EXPECT_TRUE(std::filesystem::exists(dir_.file(".machine.json.tmp-long-name")));
}

TEST_F(MachineFileTest, CreateWritesANewFileAndHoldsIt) {
    std::string path = dir_.file("new.json");
    MachineState state;
    state.pnpBios = false;
    std::string error;
    // create writes the given state and returns already holding the new file, so an open in
    // between is refused.
    auto file = MachineFile::create(path, state, error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(MachineFile::open(path, error), nullptr);
    EXPECT_EQ(error, path + ": in use by another run");
    file.reset();
    auto again = MachineFile::open(path, error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_FALSE(again->state().pnpBios);
}

TEST_F(MachineFileTest, MissingFileIsNamed) {
    std::string path = dir_.file("absent.json");
    std::string error;
    EXPECT_EQ(MachineFile::open(path, error), nullptr);
    // The text after "cannot open:" is the system's description of the failure.
    EXPECT_EQ(error, path + ": cannot open: No such file or directory");
}

TEST_F(MachineFileTest, OpenOrCreateMakesAMissingFileOnce) {
    std::string path = dir_.file("first-use.json");
    MachineState initial;
    initial.diskettes = 4;
    bool created = false;
    std::string error;
    {
        // The first call creates the file from initial and sets created; the scope end releases
        // it, so the second call opens the saved 3 and clears created.
        auto file = MachineFile::openOrCreate(path, initial, created, error);
        ASSERT_NE(file, nullptr) << error;
        EXPECT_TRUE(created);
        EXPECT_EQ(file->state().diskettes, 4);
        file->state().diskettes = 3;
        ASSERT_TRUE(file->save(error)) << error;
    }
    auto again = MachineFile::openOrCreate(path, initial, created, error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_FALSE(created);
    EXPECT_EQ(again->state().diskettes, 3);
}

TEST_F(MachineFileTest, OpenOrCreateDoesNotReplaceABrokenFile) {
    TempDir::write(path_, "{\"format\": 9}");
    bool created = true;
    std::string error;
    // An unreadable file is reported, not overwritten with the initial state: created stays false
    // and the text is unchanged.
    EXPECT_EQ(MachineFile::openOrCreate(path_, MachineState{}, created, error), nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(error, path_ + ": unknown format version 9");
    EXPECT_EQ(TempDir::read(path_), "{\"format\": 9}");
}

} // namespace
} // namespace sim
