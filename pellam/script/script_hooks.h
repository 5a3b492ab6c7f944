#pragma once

#include "core/failure_reporting.h"
#include "core/run_context.h"
#include "fru/fru_target.h"
#include "script/script_line.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace pellam {

class ScriptInterpreter;

// The BMC work the script's commands reach: the commands that act at once
// (CLEARSDR, MBMC_PGM, MBMC_RMW) and the carrying out of the collected work.
// The run mode wires them to the SDR, FRU and table objects and the mBMC's
// sequences; the script only decides what is called and in which order. The
// mBMC entries return their failures unreported unless told otherwise; the
// domain objects report their own.
struct ScriptServices {
    using Names = std::span<const std::string>;
    using Work = std::function<ErrorCode()>;

    // On the mBMC: `work` with the write protection opened around it
    // (unlock, option bit off ... option bit on, relock); elsewhere just
    // `work`. The first failure among the opening, the work, the relock and
    // the option bit.
    std::function<ErrorCode(const Work& work, Failures failures)> unlockedForSdr;
    // Runs `work` on the mBMC's interface: a board reached by KCS is switched
    // to the mBMC's SMBus for the time of the work and back after it.
    std::function<ErrorCode(const Work& work)> onMbmcInterface;
    // MBMC_PGM: one byte of the mBMC's flash written between unlock and
    // relock (003Ah with the stored access password).
    std::function<ErrorCode(std::uint16_t address, std::uint8_t value)> writeMbmcByte;
    // MBMC_RMW: the byte read, then (byte AND andMask) OR orMask written as
    // writeMbmcByte does.
    std::function<ErrorCode(std::uint16_t address, std::uint8_t andMask, std::uint8_t orMask)>
        modifyMbmcByte;
    std::function<ErrorCode()> relockMbmc;
    std::function<ErrorCode()> cycleFirmwareTransferMode;

    std::function<ErrorCode()> clearSdrRepository;
    // Each with the script's flags as the name list.
    std::function<ErrorCode(std::string_view fileName, Names names)> programSdrFile;
    std::function<ErrorCode(std::string_view fileName, Names names)> programTblFile;
    std::function<ErrorCode(std::string_view fileName, Names names)> programPefFile;
    // An SDR, table or PEF file parsed as its programming would, nothing
    // sent: 0 or a reported code.
    std::function<ErrorCode(TargetKind kind, std::string_view fileName, Names names)> checkFile;
    // Makes one FRU target ready: its devices read, its description file's
    // areas as the target selects them rebuilt with their field values from
    // the script (the file-values-only setting cleared first), the operator
    // asked. Nothing is written.
    std::function<ErrorCode(FruTarget& target)> prepareFru;
    // With `write`: writes and verifies every target prepared, in order, up
    // to the first failure. Without: forgets them, writing nothing.
    std::function<ErrorCode(bool write)> commitFru;
};

// Calls one of the services; one missing from this build fails
// (kAlreadyReported).
template <typename Service, typename... Args>
ErrorCode callService(const Service& service, Args&&... args) {
    if (!service)
        return ErrorCode::kAlreadyReported;
    return service(std::forward<Args>(args)...);
}

// What a script run needs from the rest of the program. The run mode wires
// these; an empty member means the step is not available in this build.
struct ScriptHooks {
    // Detects the BMC again before the lines are interpreted (0 or the
    // detection's failure). Empty: the detection made at start-up stands.
    std::function<ErrorCode(RunContext&)> detect;
    // Runs one active PROBE line (its argument rule held) and sets the
    // probe result through ScriptInterpreter::setProbeResult. Empty: PROBE is
    // not available.
    std::function<ErrorCode(ScriptInterpreter&, const ScriptLine&)> probe;
    // The BMC work of the action commands and of the carrying out.
    ScriptServices services;
};

} // namespace pellam
