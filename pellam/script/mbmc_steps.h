#pragma once

#include "console/lib_funct.h"
#include "script/script_hooks.h"

#include <cstdint>
#include <functional>

namespace pellam {

// The mBMC steps around the script's BMC work: the write protection opened
// and closed around SDR work, the switch to the mBMC's SMBus interface, and
// the flash byte writes of MBMC_PGM and MBMC_RMW. Failures of the mBMC
// services are returned as they come; with `reportFailures` they are also
// reported as they happen (the carrying out, where nobody reports after).
class MbmcSteps {
  public:
    MbmcSteps(RunContext& run, LibFunct& lib, ScriptServices& services, bool reportFailures = false)
        : run_(run), lib_(lib), services_(services), report_(reportFailures) {}

    ScriptServices& services() { return services_; }

    // Calls a service; an empty one fails (kAlreadyReported).
    template <typename Fn, typename... Args>
    ErrorCode call(Fn& service, Args&&... args) {
        if (!service)
            return ErrorCode::kAlreadyReported;
        return service(std::forward<Args>(args)...);
    }

    // On the mBMC: unlock and the option bit off, then `work` unless these
    // failed, then the option bit on and relock whatever happened. The first
    // failure among the work (with what came before it), the relock and the
    // option bit on. Elsewhere just `work`.
    ErrorCode unlockedForSdr(const std::function<ErrorCode()>& work);

    // Runs `work` on the mBMC's interface: a board reached by KCS has its
    // SMBus access enabled (up to three tries) and is addressed at 84h on
    // the SMBus for the time of the work, then everything is put back.
    ErrorCode onMbmcInterface(const std::function<ErrorCode()>& work);

    // Unlocks, writes the byte (at 003Ah with the stored access password, or
    // nothing when none is known), relocks. The relock's result, or
    // kBmcFlashFailed when the relock succeeded and the write failed; a
    // failing unlock ends it with its failure.
    ErrorCode writeFlashByte(std::uint16_t address, std::uint8_t value);

    // Reads one byte of mBMC memory: false on a failure or a refusal.
    bool readFlashByte(std::uint16_t address, std::uint8_t& value);

    // Relocks the mBMC: 0 or its failure (reported with reportFailures).
    ErrorCode relock() { return mbmc(services_.relockMbmc); }

  private:
    template <typename Fn, typename... Args>
    ErrorCode mbmc(Fn& service, Args&&... args) {
        const ErrorCode result = call(service, std::forward<Args>(args)...);
        return report_ && result != ErrorCode::kSuccess ? run_.report(result) : result;
    }

    RunContext& run_;
    LibFunct& lib_;
    ScriptServices& services_;
    bool report_;
};

} // namespace pellam
