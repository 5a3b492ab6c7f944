// Backup files: the folder they go to, their time stamp, and a new file
// that never takes the place of one already there.
#include "core/backup_file.h"

#include "core/run_context.h"
#include "core/text_format.h"

#include <filesystem>
#include <system_error>

namespace pellam {
namespace {

// Numbered names tried after the plain path exists, so createBackupFile tries at most 100 names in
// all.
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
    // An unset variable and an empty value both leave the base name alone, in the current
    // directory.
    const std::string folder = run.env.get(std::string(kBackupDirVariable)).value_or("");
    if (folder.empty())
        return std::string(baseName);
    const char last = folder.back();
    // A folder already ending in a separator or a drive colon ("D:") is joined without adding one.
    if (last == '/' || last == '\\' || last == ':')
        return folder + std::string(baseName);
    // The separator follows the folder's own style: any '/' in it picks '/', otherwise '\'.
    const char separator = folder.find('/') != std::string::npos ? '/' : '\\';
    return folder + separator + std::string(baseName);
}

std::string backupHostPath(RunContext& run, const std::string& name) {
    // Falls back to the name as given when no host path is known, and keeps that path unchanged
    // when it cannot be made absolute.
    const std::string host = run.dos.hostPath(name).value_or(name);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(host, error);
    return error ? host : absolute.lexically_normal().string();
}

std::string backupTime(const std::tm& when) {
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return formatText("%04d%02d%02dT%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                      when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
}

std::unique_ptr<platform::DosFile> createBackupFile(RunContext& run, std::string_view path,
                                                    platform::Translation translation,
                                                    std::string& created) {
    for (int n = 0; n <= kOtherNames; ++n) {
        const std::string name = n == 0 ? std::string(path) : numbered(path, n);
        auto opened = run.dos.open(name, platform::FileMode::CreateNew, translation);
        // Only an existing name moves on to the next number; any other failure returns no file
        // without trying further names.
        if (opened.error == platform::DosError::FileExists)
            continue;
        if (opened.file)
            created = name;
        return std::move(opened.file);
    }
    // All 100 names were taken.
    return nullptr;
}

} // namespace pellam
