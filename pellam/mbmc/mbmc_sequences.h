#pragma once

#include "console/lib_funct.h"
#include "core/failure_reporting.h"
#include "mbmc/mbmc_steps.h"

#include <cstdint>
#include <functional>

namespace pellam {

// The mBMC's sequences around the work that changes it: the write
// protection opened and closed around SDR work, and the flash byte writes
// of MBMC_PGM and MBMC_RMW. Failures of the single steps are returned as
// they come; with Failures::Reported each is also reported as it happens.
class MbmcSequences {
  public:
    MbmcSequences(LibFunct& console, const MbmcSteps& steps, Failures failures = Failures::Returned)
        : console_(console), run_(console.run()), steps_(steps), failures_(failures) {}

    // On the mBMC: unlock and the option bit off, then `work` unless these
    // failed, then the option bit on and relock whatever happened. The first
    // failure among the work (with what came before it), the relock and the
    // option bit on. Elsewhere just `work`.
    ErrorCode unlockedForSdr(const std::function<ErrorCode()>& work);

    // Unlocks, writes the byte (at 003Ah with the stored access password, or
    // nothing when none is known), relocks. The relock's result, or
    // kBmcFlashFailed when the relock succeeded and the write failed; a
    // failing unlock ends it with its failure.
    ErrorCode writeFlashByte(std::uint16_t address, std::uint8_t value);

    // Reads the byte, then writes (byte AND `andMask`) OR `orMask` as
    // writeFlashByte does; a failed or refused read is kBmcFlashFailed and
    // nothing is unlocked.
    ErrorCode modifyFlashByte(std::uint16_t address, std::uint8_t andMask, std::uint8_t orMask);

  private:
    bool readFlashByte(std::uint16_t address, std::uint8_t& value);
    ErrorCode step(ErrorCode result);

    LibFunct& console_;
    RunContext& run_;
    const MbmcSteps& steps_;
    Failures failures_;
};

} // namespace pellam
