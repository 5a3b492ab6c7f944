#pragma once

#include "mbmc/mbmc_access.h"

#include <cstdint>
#include <functional>
#include <span>

namespace pellam {

class CProto;
class LibFunct;

// The single mBMC operations the sequences (mbmc_sequences.h) and the
// interface switch (interface_switch.h) are made of, each returning its
// failure unreported. `mbmcSteps` gives the services of mbmc_access.h over
// one transport; tests put recording stand-ins in.
struct MbmcSteps {
    std::function<ErrorCode()> unlock;
    std::function<ErrorCode()> relock;
    std::function<ErrorCode(bool on)> setOption;
    // One to 17 bytes at `address` (see mbmcMemoryAccess).
    std::function<ErrorCode(std::uint16_t address, std::span<std::uint8_t> bytes,
                            MemoryAccess access, std::uint8_t& completionCode, ReadBack readBack)>
        memory;
    std::function<ErrorCode()> enableSmbusAccess;
    std::function<ErrorCode()> disableSmbusAccess;
    // Looks up the SMBus host controller: true when it was found.
    std::function<bool()> findSmbusController;
};

// The steps over `proto`; the unlock asks the operator through `console`.
MbmcSteps mbmcSteps(CProto& proto, LibFunct& console);

} // namespace pellam
