#pragma once

#include "core/run_context.h"
#include "fru/fru_target.h"
#include "script/script_line.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

class ScriptInterpreter;

// The BMC work the script's commands reach: the commands that act at once
// (CLEARSDR, MBMC_PGM, MBMC_RMW) and the carrying out of the collected work.
// The run mode wires them to the SDR, FRU and table objects and the mBMC
// services; the script only decides what is called and in which order. The
// mBMC services return their failures unreported; the domain objects report
// their own.
struct ScriptServices {
    using Names = std::span<const std::string>;

    std::function<ErrorCode()> unlockMbmc;
    std::function<ErrorCode()> relockMbmc;
    std::function<ErrorCode(bool on)> setMbmcOption;
    // One to 17 bytes at `address`: read (completion code in `completionCode`)
    // or written and read back (only the first byte with `shortVerify`).
    std::function<ErrorCode(std::uint16_t address, std::span<std::uint8_t> bytes, bool write,
                            std::uint8_t& completionCode, bool shortVerify)>
        mbmcMemoryAccess;
    std::function<ErrorCode()> enableSmbusAccess;
    std::function<ErrorCode()> disableSmbusAccess;
    // Looks up the SMBus host controller for a switch to the mBMC's
    // interface: true when it was found.
    std::function<bool()> findSmbusController;
    // The transport's state, which a switch to the mBMC's interface saves
    // and restores around its work.
    std::function<TransportState&()> transportState;
    std::function<ErrorCode()> cycleFirmwareTransferMode;

    std::function<ErrorCode()> clearSdrRepository;
    // Each with the script's flags as the name list.
    std::function<ErrorCode(std::string_view fileName, Names names)> programSdrFile;
    std::function<ErrorCode(std::string_view fileName, Names names)> programTblFile;
    std::function<ErrorCode(std::string_view fileName, Names names)> programPefFile;
    // Makes one FRU target ready: its devices read, its description file's
    // areas as the target selects them rebuilt with their field values from
    // the script (the file-values-only setting cleared first), the operator
    // asked. Nothing is written.
    std::function<ErrorCode(FruTarget& target)> prepareFru;
    // With `write`: writes and verifies every target prepared, in order, up
    // to the first failure. Without: forgets them, writing nothing.
    std::function<ErrorCode(bool write)> commitFru;
};

// What a script run needs from the rest of the program. The run mode wires
// these; an empty member means the step is not available in this build.
struct ScriptHooks {
    // Detects the BMC again before the lines are interpreted (0 or the
    // detection's failure). Empty: the detection made at start-up stands.
    std::function<ErrorCode(RunContext&)> detect;
    // Runs one active PROBE line and sets the probe result through
    // ScriptInterpreter::setProbeResult. Empty: PROBE is not available.
    std::function<ErrorCode(ScriptInterpreter&, const ScriptLine&)> probe;
    // The BMC work of the action commands and of the carrying out.
    ScriptServices services;
};

} // namespace pellam
