#pragma once

#include "core/backup_file.h"
#include "core/prg_error.h"
#include "fru/fru_target.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

class FruDeviceAccess;
class RunContext;

// FRU-<NVS type>-<bus>-<address>-<device ID>-<YYYYMMDD>T<HHMMSS>.BIN, the
// numbers as two hex digits: FRU-IMBDEVICE-FF-20-00-20261213T231500.BIN.
std::string fruBackupName(const FruTarget& target, const std::tm& when);

// Writes `bytes` to a new file at `path` (never over an existing file or a
// link planted there: the next free name PATH-1 ... PATH-99 then) and puts it
// on the disk before it returns. 0 with the name taken in `saved`, or
// kRunLogWriteFailed (not reported).
ErrorCode saveBackup(RunContext& run, std::string_view path, std::span<const std::uint8_t> bytes,
                     std::string& saved);

// The bytes of a backup file. 0, or kInputOpenFailed (not reported).
ErrorCode loadBackup(RunContext& run, std::string_view path, std::vector<std::uint8_t>& bytes);

// `count` bytes of the device from offset 0, without progress lines. 0 or the
// read's code.
ErrorCode readFruImage(FruDeviceAccess& access, const FruTarget& target, std::size_t count,
                       std::vector<std::uint8_t>& bytes);

// Writes `image` from offset 0 and reads it back. 0, kEepromWriteFailed or
// kFruVerifyFailed (not reported).
ErrorCode writeFruImage(FruDeviceAccess& access, const FruTarget& target,
                        std::span<const std::uint8_t> image);

} // namespace pellam
