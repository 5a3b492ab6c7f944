#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "script/cfg_file.h"

// Any configuration script is loaded, checked and interpreted, or refused
// with a code, with the keyboard's input at its end: a script that waits
// for a key ends instead of hanging.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.CFG", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::ScriptHooks hooks;
    pellam::runConfigurationScript(lib, "IN.CFG", hooks);
    return 0;
}
