// --restore-fru: a FRU backup written back by hand, for a run that was
// killed before it could restore the device itself.
#include "core/text_format.h"
#include "fru/cfru.h"
#include "fru/fru_backup.h"

namespace pellam {

ErrorCode CFRU::RestoreFruBackup(std::string_view fileName) {
    // With no device selected, nothing is done and kAlreadyReported is returned without a message
    // here.
    if (current_ == nullptr)
        return ErrorCode::kAlreadyReported;
    const std::string name(fileName);
    std::vector<std::uint8_t> image;
    // A backup that cannot be loaded is named on the print output and reported as
    // kInputOpenFailed, whatever code loadBackup gave.
    if (loadBackup(run(), name, image) != ErrorCode::kSuccess) {
        lib_.print(formatText("** The FRU backup %s cannot be read.\n", name.c_str()));
        return run().report(ErrorCode::kInputOpenFailed);
    }
    lib_.say(formatText("Restoring the FRU device from %s (%d bytes)\n", name.c_str(),
                        static_cast<int>(image.size())));
    // Asked for the whole image from offset 0 before any byte is written; a refusal is returned as
    // it is, without run().report.
    if (const ErrorCode refused = access_.writeRefusal(*current_, 0, image.size());
        refused != ErrorCode::kSuccess)
        return refused;
    const ErrorCode written = writeFruImage(access_, *current_, image);
    // A failed write is said and then passed through run().report, whose result the caller gets.
    if (written != ErrorCode::kSuccess) {
        lib_.say("** The FRU device does not hold the backup.\n");
        return run().report(written);
    }
    lib_.say("The FRU device was restored and verified: it holds the backup's image.\n\n");
    return ErrorCode::kSuccess;
}

} // namespace pellam
