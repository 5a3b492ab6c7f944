#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "input/identification_block.h"
#include "input/token_reader.h"

// Any identification block is read or refused with a code; new-format mode
// comes only from an accepted version under format 1.5, or under an older
// format from what detection left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.SDR", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::FileRecord file;
    if (lib.openInput("IN.SDR", file, pellam::OpenMode::Read) != pellam::ErrorCode::kSuccess)
        return 0;
    pellam::TokenReader tokens(file);
    pellam::FlInfo info;
    const pellam::ErrorCode result = pellam::readIdentificationBlock(tokens, info, rig.run.errors);
    pellam::applyFileFormat(rig.run, info);
    if (result == pellam::ErrorCode::kSuccess) {
        fuzz::require(info.format15.has_value() && info.versionReached);
        if (*info.format15)
            fuzz::require(rig.run.bmc.newFormat == info.versionAccepted15);
    }
    return 0;
}
