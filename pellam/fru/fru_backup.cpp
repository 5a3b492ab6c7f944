// Backups of what a FRU device held before a run wrote it, and the writing
// of a whole image from offset 0 (a restore).
#include "fru/fru_backup.h"

#include "bmc/cproto.h"
#include "core/run_context.h"
#include "core/text_format.h"
#include "fru/fru_device_access.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace pellam {
// Only the first of the target's addresses goes into the name.
std::string fruBackupName(const FruTarget& target, const std::tm& when) {
    return formatText("FRU-%s-%02X-%02X-%02X-%s.BIN",
                      std::string(nvsTypeName(target.nvsType)).c_str(), target.bus,
                      target.addresses[0], target.deviceId, backupTime(when).c_str());
}

ErrorCode saveBackup(RunContext& run, std::string_view path, std::span<const std::uint8_t> bytes,
                     std::string& saved) {
    auto file = createBackupFile(run, path, platform::Translation::Binary, saved);
    if (!file)
        return ErrorCode::kRunLogWriteFailed;
    const bool written = file->write(bytes) && file->sync();
    // The file is closed even after a failed write or sync. Any failure removes the file and
    // empties `saved`, so the caller never holds the name of a file that is not whole on disk.
    if (!file->close() || !written) {
        run.dos.remove(saved);
        saved.clear();
        return ErrorCode::kRunLogWriteFailed;
    }
    return ErrorCode::kSuccess;
}

ErrorCode loadBackup(RunContext& run, std::string_view path, std::vector<std::uint8_t>& bytes) {
    auto opened = run.dos.open(path, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return ErrorCode::kInputOpenFailed;
    bytes.clear();
    std::array<std::uint8_t, 256> block{};
    // Reads in 256-byte blocks until a read returns nothing.
    while (const std::size_t n = opened.file->read(block))
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    opened.file->close();
    // An empty file gives the same code as a file that cannot be opened.
    return bytes.empty() ? ErrorCode::kInputOpenFailed : ErrorCode::kSuccess;
}

ErrorCode readFruImage(FruDeviceAccess& access, const FruTarget& target, std::size_t count,
                       std::vector<std::uint8_t>& bytes) {
    // One byte more: the read puts a 00h after the last byte.
    bytes.assign(count + 1, 0x00);
    // While `hush` lives, ReadFruBytes treats the run as quiet: it prints no progress lines, and a
    // short read comes back as kAlreadyReported without being reported.
    const QuietTransport hush(access.transport().state());
    const ErrorCode read = access.ReadFruBytes(target, 0, bytes, static_cast<std::uint16_t>(count));
    // This drops the spare terminator byte. After a short read, the bytes past the stopping point
    // keep the 00h from assign.
    bytes.resize(count);
    return read;
}

ErrorCode writeFruImage(FruDeviceAccess& access, const FruTarget& target,
                        std::span<const std::uint8_t> image) {
    // WriteFruBytes returns 0 on any failure, so anything but the full count fails.
    if (access.WriteFruBytes(target, 0, image) != image.size())
        return ErrorCode::kEepromWriteFailed;
    std::vector<std::uint8_t> back;
    // The whole image is read back and compared byte for byte.
    if (readFruImage(access, target, image.size(), back) != ErrorCode::kSuccess)
        return ErrorCode::kEepromReadFailed;
    return std::equal(back.begin(), back.end(), image.begin(), image.end())
               ? ErrorCode::kSuccess
               : ErrorCode::kFruVerifyFailed;
}

} // namespace pellam
