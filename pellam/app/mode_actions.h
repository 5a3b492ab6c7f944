#pragma once

#include "core/run_context.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pellam {

// Where the /D FRU display and the /FRU programming point: the FRU device's
// access path and the device addresses to visit.
struct FruTargetArgs {
    std::string nvsType = "IMBDEVICE";
    std::uint8_t controller = 0x20; // device controller (IPMB slave address)
    std::uint8_t deviceId = 0x00;   // FRU device ID behind the controller
    std::uint8_t lun = 0;
    std::uint8_t bus = 0xFF; // FFh: the controller itself, FEh: IPMB
    // Device addresses; the first 00h slot ends the list.
    std::array<std::uint8_t, 16> addresses{};
    std::string fileName; // the FRU description file of /FRU
};

// /D TBL: the window of mBMC memory to show. Both MS byte first on the wire.
struct TableWindow {
    std::uint16_t start = 0x0100;
    std::uint16_t length = 0x0280;
};

// The work the run modes hand to the other subsystems (BMC access, SMBIOS,
// FRU, SDR, script, tables). The entry fills it with the real operations;
// tests put fakes in. Each returns a program error code, already reported
// when it is not 0 (or reported by the entry when it is a pending option
// code). An empty function means the operation is not part of this build.
struct ModeActions {
    // Finds the controller and sets run.bmc (interface kind, IPMI flags);
    // 0, or a failure code the caller turns into kBmcNotDetected.
    std::function<ErrorCode(RunContext&)> detect;
    std::function<ErrorCode(RunContext&)> smbiosFromTable;
    std::function<ErrorCode(RunContext&)> smbiosFromBios;
    // The SDR repository display; `saveName` is empty unless /S was given.
    std::function<ErrorCode(RunContext&, std::string_view saveName)> sdrDisplay;
    // One FRU device: the target with the address to show in its first slot.
    std::function<ErrorCode(RunContext&, const FruTargetArgs&, std::string_view saveName)>
        fruDisplay;
    std::function<ErrorCode(RunContext&, const TableWindow&)> tableDisplay;
    std::function<ErrorCode(RunContext&, std::string_view fileName)> scriptRun;
    // The target's FRU description file (target.fileName) for one device
    // address (00h: the address the file names).
    std::function<ErrorCode(RunContext&, const FruTargetArgs&, std::uint8_t address)> fruProgram;
    std::function<ErrorCode(RunContext&, std::string_view fileName)> sdrProgram;
    // On the mBMC, `work` (the SDR programming) with the write protection
    // opened around it, each failure reported; elsewhere just `work`.
    std::function<ErrorCode(RunContext&, const std::function<ErrorCode()>& work)> unlockedForSdr;
    // The controller's identity (--bmc-info), shown or reported.
    std::function<ErrorCode(RunContext&)> showIdentity;
    // Makes Ctrl-C harmless for the rest of the run.
    std::function<void()> ignoreBreak;
};

} // namespace pellam
