#pragma once

#include "platform/dos.h"
#include "platform/environment.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace common {

// DOS drives and paths over host directories. Drive C is "/" unless
// DOS_DRIVE_C says otherwise; DOS_DRIVE_<L>=/dir maps any other letter, and a
// value ending in ";ro" makes the drive write-protected. A ".." never leaves
// the drive's directory: at the root it stays at the root, as DOS does.
class HostDos final : public platform::Dos {
  public:
    // `cwd` is the host's current directory; it selects the initial drive
    // (the one whose directory is its longest prefix) and that drive's
    // current directory.
    HostDos(const platform::Environment& env, const std::string& cwd);

    platform::OpenResult open(std::string_view path, platform::FileMode mode,
                              platform::Translation translation) override;
    platform::DosError remove(std::string_view path) override;
    platform::DosError rename(std::string_view from, std::string_view to) override;
    platform::DosError replace(std::string_view from, std::string_view to) override;
    std::optional<std::uint64_t> fileSize(std::string_view path) override;
    std::vector<platform::DirEntry> find(std::string_view pattern) override;
    char currentDrive() override { return current_; }
    bool selectDrive(char drive) override;
    bool driveExists(char drive) override;
    std::optional<std::string> currentDirectory(char drive) override;
    platform::DosError changeDirectory(std::string_view path) override;
    std::optional<std::string> hostPath(std::string_view path) override;

  private:
    struct Drive {
        std::string root; // host directory, no trailing "/" (empty for "/")
        bool readOnly = false;
        std::vector<std::string> cwd; // host names below the root
    };

    // Where a DOS path leads: the host directory of its parent, the name of
    // its last component (host spelling when it exists), and its drive.
    struct Resolved {
        platform::DosError error = platform::DosError::None;
        Drive* drive = nullptr;
        std::vector<std::string> dirs; // host names below the drive root
        std::string name;              // empty for the drive root
        std::string given;             // the last component as the path spells it
        bool nullDevice = false;
        std::string host() const;
    };

    // Picks the drive whose directory holds `here` and its current directory.
    void startIn(const std::string& here);
    Drive* drive(char letter);
    Resolved resolve(std::string_view path);
    platform::DosError checkWritable(const Resolved& where) const;
    platform::DosError resolveMove(std::string_view from, std::string_view to, Resolved& source,
                                   Resolved& target);

    std::array<std::optional<Drive>, 26> drives_;
    char current_ = 'C';
};

// The DOS layer of this process: its environment's drives, started in the
// process's current directory.
std::unique_ptr<platform::Dos> makeDos(const platform::Environment& env);

} // namespace common
