#include "dosfiles/drive_check.h"

#include <cstdio>
#include <string>

namespace vantrel::dosfiles {
namespace {

// Temporary names tried in turn ("VTDC0000.TMP" ...) until one is free.
constexpr int kNameAttempts = 64;

std::string temporaryName(std::string_view root, int attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "VTDC%04X.TMP", static_cast<unsigned>(attempt));
    return std::string(root) + name;
}

// The errors the critical-error handler would see (DOS critical error
// codes 0 and 2); every other failure comes back as a plain DOS error.
bool isCriticalError(platform::DosError error) {
    return error == platform::DosError::WriteProtect || error == platform::DosError::NotReady;
}

} // namespace

DriveAccess checkDrive(platform::Dos& dos, std::string_view root) {
    platform::DosError failure = platform::DosError::None;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = temporaryName(root, attempt);
        platform::OpenResult created =
            dos.open(path, platform::FileMode::CreateNew, platform::Translation::Binary);
        if (created.file) {
            created.file->close();
            dos.remove(path);
            return DriveAccess::kWritable;
        }
        failure = created.error;
        if (failure != platform::DosError::FileExists) {
            break;
        }
    }
    if (isCriticalError(failure)) {
        return failure == platform::DosError::WriteProtect ? DriveAccess::kReadable
                                                           : DriveAccess::kUnusable;
    }
    return dos.find(std::string(root) + "*.*").empty() ? DriveAccess::kUnusable
                                                       : DriveAccess::kReadable;
}

} // namespace vantrel::dosfiles
