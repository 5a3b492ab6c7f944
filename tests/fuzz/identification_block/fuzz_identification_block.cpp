#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "input/identification_block.h"
#include "input/token_reader.h"

// Any identification block is read or refused with a code; an accepted
// IPMI version turns new-format mode on only under format 1.5.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.SDR", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::FileRecord file;
    if (lib.openInput("IN.SDR", file, pellam::OpenMode::Read) != pellam::ErrorCode::kSuccess)
        return 0;
    pellam::TokenReader tokens(file);
    pellam::FlInfo info;
    const pellam::ErrorCode result = pellam::readIdentificationBlock(tokens, info, rig.run);
    if (result == pellam::ErrorCode::kSuccess && rig.run.bmc.newFormat)
        fuzz::require(rig.run.bmc.fileFormat15);
    return 0;
}
