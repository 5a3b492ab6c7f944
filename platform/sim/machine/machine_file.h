#pragma once

#include "sim/machine/machine_state.h"

#include <memory>
#include <string>

namespace sim {

// One machine file held by one run. Opening takes an exclusive lock on the
// file (flock, fail-fast: a second run gets "PATH: in use by another run")
// that is held until the object is destroyed. Saving writes a temporary file
// beside it, syncs it and renames it over the old one, so the file on disk is
// always either the old or the new state; the new file is locked before the
// rename, so the lock never lapses.
//
// A path that is a symbolic link stands for its target: the target is
// locked and replaced, the link stays. Only regular files are opened.
//
// Every error is one line that starts with the path as given.
class MachineFile {
  public:
    static std::unique_ptr<MachineFile> open(const std::string& path, std::string& error);
    // Writes `state` as a new file (replacing an existing one that no other
    // run holds) and keeps it locked.
    static std::unique_ptr<MachineFile> create(const std::string& path, const MachineState& state,
                                               std::string& error);

    // Opens the file, or creates it from `initial` when there is none
    // (`created` tells which). When another run creates it at the same time,
    // that run's file is opened instead.
    static std::unique_ptr<MachineFile> openOrCreate(const std::string& path,
                                                     const MachineState& initial, bool& created,
                                                     std::string& error);

    ~MachineFile();
    MachineFile(const MachineFile&) = delete;
    MachineFile& operator=(const MachineFile&) = delete;

    MachineState& state() { return state_; }
    const std::string& path() const { return path_; }
    bool save(std::string& error);

    // Only this class can make the key, so only open() and create() construct.
    class Key {
        friend class MachineFile;
        Key() = default;
    };
    MachineFile(Key, std::string path, std::string file, int lockFd);

  private:
    std::string path_; // as given, for messages
    std::string file_; // the file itself: a symbolic link's target
    int lockFd_ = -1;  // the current file, flock'ed
    MachineState state_;
};

} // namespace sim
