#pragma once

#include "platform/dos.h"

#include <string_view>

namespace vantrel::dosfiles {

enum class DriveAccess {
    kReadable = 1,
    kWritable = 2,
    kUnusable = 3,
};

// Checks a drive root such as "A:\" (or "\" for the current drive) by
// creating a fresh temporary file in it. The DOS layer answers a critical
// error (write protect, drive not ready) with its error code instead of
// asking the user, which stands for the drive check's own critical-error
// handler: a write-protect error means readable, any other critical error
// unusable. Without a critical error the root is searched for "*.*":
// readable when it holds anything, else unusable.
DriveAccess checkDrive(platform::Dos& dos, std::string_view root);

} // namespace vantrel::dosfiles
