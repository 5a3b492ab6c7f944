#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS extended error codes the programs may see.
enum class DosError : std::uint8_t {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidDrive = 15,
    WriteProtect = 19, // critical error 0
    NotReady = 21,     // critical error 2
    FileExists = 80,
};

enum class FileMode {
    Read,      // existing file, read only
    Write,     // create or truncate, write only
    Append,    // create if missing, write at the end
    ReadWrite, // existing file, read and write
    CreateNew, // create; FileExists when it is there already
};

// Text translation: CR LF reads as LF and Ctrl-Z ends the text; LF is written
// as CR LF. Binary passes bytes unchanged.
enum class Translation { Binary, Text };

class DosFile {
  public:
    virtual ~DosFile() = default;
    // Returns the number of bytes read, 0 at the end.
    virtual std::size_t read(std::span<std::uint8_t> out) = 0;
    // Reads one line without its line end; false at the end of the file.
    // A last line without line end is still returned.
    virtual bool readLine(std::string& line) = 0;
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    bool write(std::string_view text) {
        return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    virtual bool seek(std::uint64_t offset) = 0;
    virtual std::uint64_t size() = 0;
    // Flushes and closes; false when buffered data could not be written.
    virtual bool close() = 0;
    // Puts what was written so far on the disk itself (a backup that must
    // outlive a crash right after it). Files without a disk behind them
    // have nothing to do.
    virtual bool sync() { return true; }
};

struct OpenResult {
    std::unique_ptr<DosFile> file; // null on failure
    DosError error = DosError::None;
};

struct DirEntry {
    std::string name; // as stored on the host, e.g. "MASTER.CFG" or "logs"
    bool directory = false;
    std::uint64_t size = 0;
};

// DOS paths ("C:\DIR\FILE.EXT", "..\X", "FILE", "nul"; "/" is accepted as
// "\") over host directories mapped to drive letters. Names are matched
// without regard to case; new files keep the case they were given.
class Dos {
  public:
    virtual ~Dos() = default;
    virtual OpenResult open(std::string_view path, FileMode mode, Translation translation) = 0;
    virtual DosError remove(std::string_view path) = 0;
    virtual DosError rename(std::string_view from, std::string_view to) = 0;
    // Gives `from` the name `to`, replacing a file of that name: how a save
    // written to a temporary file takes its place. A layer that cannot do it
    // in one step removes the old file first.
    virtual DosError replace(std::string_view from, std::string_view to) {
        const DosError removed = remove(to);
        if (removed != DosError::None && removed != DosError::FileNotFound)
            return removed;
        return rename(from, to);
    }
    virtual std::optional<std::uint64_t> fileSize(std::string_view path) = 0;
    // Entries matching a DOS wildcard pattern such as "C:\LOGS\*.SEL" (with
    // "?" and "*" in the DOS sense), sorted by name; "." and ".." excluded.
    virtual std::vector<DirEntry> find(std::string_view pattern) = 0;
    // Upper-case drive letter of the current drive.
    virtual char currentDrive() = 0;
    // False when the drive is not mapped.
    virtual bool selectDrive(char drive) = 0;
    virtual bool driveExists(char drive) = 0;
    // "\" or "\DIR\SUB" on the given drive, without the drive letter; none
    // when the drive is not mapped or its directory is gone.
    virtual std::optional<std::string> currentDirectory(char drive) = 0;
    virtual DosError changeDirectory(std::string_view path) = 0;
    // The host path a DOS path names (for messages and tests).
    virtual std::optional<std::string> hostPath(std::string_view path) = 0;
};

} // namespace platform
