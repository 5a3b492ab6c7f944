/*
 * Builds an MbmcSteps in which each function forwards to the matching service over one CProto. The
 * lambdas capture proto and console by reference, so both must outlive the returned steps.
 */
#include "mbmc/mbmc_steps.h"

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "ipmi/detect_bmc.h"

namespace pellam {

MbmcSteps mbmcSteps(CProto& proto, LibFunct& console) {
    MbmcSteps steps;
    steps.unlock = [&proto, &console] { return unlockMbmc(proto, console); };
    steps.relock = [&proto] { return relockMbmc(proto); };
    steps.setOption = [&proto](bool on) { return setMbmcOption(proto, on); };
    steps.memory = [&proto](std::uint16_t address, std::span<std::uint8_t> bytes,
                            MemoryAccess access, std::uint8_t& completionCode, ReadBack readBack) {
        // The span's own size is passed as the count, so the caller's span length alone decides
        // how many bytes move.
        return mbmcMemoryAccess(proto, address, bytes, access, bytes.size(), completionCode,
                                readBack);
    };
    steps.enableSmbusAccess = [&proto] { return enableSmbusAccess(proto); };
    steps.disableSmbusAccess = [&proto] { return disableSmbusAccess(proto); };
    steps.findSmbusController = [&proto] { return findSmbusController(proto); };
    return steps;
}

} // namespace pellam
