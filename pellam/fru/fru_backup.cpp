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
namespace {

constexpr int kOtherNames = 99;

// PATH.EXT -> PATH-n.EXT
std::string numbered(std::string_view path, int n) {
    const std::size_t dot = path.rfind('.');
    const std::size_t cut = dot == std::string_view::npos ? path.size() : dot;
    return std::string(path.substr(0, cut)) + "-" + std::to_string(n) +
           std::string(path.substr(cut));
}

} // namespace

std::string backupPath(const RunContext& run, std::string_view baseName) {
    const std::string folder = run.env.get(std::string(kBackupDirVariable)).value_or("");
    if (folder.empty())
        return std::string(baseName);
    const char last = folder.back();
    if (last == '/' || last == '\\' || last == ':')
        return folder + std::string(baseName);
    const char separator = folder.find('/') != std::string::npos ? '/' : '\\';
    return folder + separator + std::string(baseName);
}

std::string backupHostPath(RunContext& run, const std::string& name) {
    const std::string host = run.dos.hostPath(name).value_or(name);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(host, error);
    return error ? host : absolute.lexically_normal().string();
}

std::string fruBackupName(const FruTarget& target, const std::tm& when) {
    return formatText("FRU-%s-%02X-%02X-%02X-%04d%02d%02dT%02d%02d%02d.BIN",
                      std::string(nvsTypeName(target.nvsType)).c_str(), target.bus,
                      target.addresses[0], target.deviceId, when.tm_year + 1900, when.tm_mon + 1,
                      when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
}

ErrorCode saveBackup(RunContext& run, std::string_view path, std::span<const std::uint8_t> bytes,
                     std::string& saved) {
    for (int n = 0; n <= kOtherNames; ++n) {
        const std::string name = n == 0 ? std::string(path) : numbered(path, n);
        auto opened =
            run.dos.open(name, platform::FileMode::CreateNew, platform::Translation::Binary);
        if (opened.error == platform::DosError::FileExists)
            continue;
        if (!opened.file)
            return ErrorCode::kRunLogWriteFailed;
        const bool written = opened.file->write(bytes) && opened.file->sync();
        if (!opened.file->close() || !written) {
            run.dos.remove(name);
            return ErrorCode::kRunLogWriteFailed;
        }
        saved = name;
        return ErrorCode::kSuccess;
    }
    return ErrorCode::kRunLogWriteFailed;
}

ErrorCode loadBackup(RunContext& run, std::string_view path, std::vector<std::uint8_t>& bytes) {
    auto opened = run.dos.open(path, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return ErrorCode::kInputOpenFailed;
    bytes.clear();
    std::array<std::uint8_t, 256> block{};
    while (const std::size_t n = opened.file->read(block))
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    opened.file->close();
    return bytes.empty() ? ErrorCode::kInputOpenFailed : ErrorCode::kSuccess;
}

ErrorCode readFruImage(FruDeviceAccess& access, const FruTarget& target, std::size_t count,
                       std::vector<std::uint8_t>& bytes) {
    // One byte more: the read puts a 00h after the last byte.
    bytes.assign(count + 1, 0x00);
    const QuietTransport hush(access.transport().state());
    const ErrorCode read = access.ReadFruBytes(target, 0, bytes, static_cast<std::uint16_t>(count));
    bytes.resize(count);
    return read;
}

ErrorCode writeFruImage(FruDeviceAccess& access, const FruTarget& target,
                        std::span<const std::uint8_t> image) {
    if (access.WriteFruBytes(target, 0, image) != image.size())
        return ErrorCode::kEepromWriteFailed;
    std::vector<std::uint8_t> back;
    if (readFruImage(access, target, image.size(), back) != ErrorCode::kSuccess)
        return ErrorCode::kEepromReadFailed;
    return std::equal(back.begin(), back.end(), image.begin(), image.end())
               ? ErrorCode::kSuccess
               : ErrorCode::kFruVerifyFailed;
}

} // namespace pellam
