#pragma once

#include "platform/dos.h"

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace pellam {

class RunContext;

// The variable that names the folder of FRU and SDR backups; without it they
// go to the current directory, beside the run log.
inline constexpr std::string_view kBackupDirVariable = "BMC_BACKUP_DIR";

// Where a backup named `baseName` goes: the backup folder joined with it.
std::string backupPath(const RunContext& run, std::string_view baseName);

// The file a backup was saved to (`name`, as the run named it) as an
// absolute path on the host, for the run's record.
std::string backupHostPath(RunContext& run, const std::string& name);

// <YYYYMMDD>T<HHMMSS>, the time part of a backup's name.
std::string backupTime(const std::tm& when);

// Creates a new file at `path`: never over an existing file or a link
// planted there (the next free name PATH-1 ... PATH-99 then). The open file
// with its name in `created`, or none when no file could be made.
std::unique_ptr<platform::DosFile> createBackupFile(RunContext& run, std::string_view path,
                                                    platform::Translation translation,
                                                    std::string& created);

} // namespace pellam
