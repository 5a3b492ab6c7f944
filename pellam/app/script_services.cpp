/*
 * Builds the hooks a configuration script runs with. Each service is a lambda holding references
 * to the console, transport, protocol or FRU object, and it creates a short-lived file or sequence
 * object on each call. The mBMC entries share one heap copy of the step set. runScript makes the
 * FRU, SMBIOS and probe objects as locals, wires them into the hooks and hands everything to the
 * interpreter. Every captured reference therefore holds only until that call returns.
 */
#include "app/script_services.h"

#include "ipmi/detect_bmc.h"
#include "mbmc/interface_switch.h"
#include "mbmc/mbmc_sequences.h"
#include "script/cfg_file.h"
#include "script/interpreter.h"
#include "sdr/sdr_file.h"
#include "smbios/smb_file.h"
#include "tables/pef_file.h"
#include "tables/tbl_file.h"

#include <memory>

namespace pellam {

void wireMbmcServices(ScriptServices& services, LibFunct& console, TransportState& transport,
                      const MbmcSteps& steps) {
    // The entries share one copy of the steps, whoever made them.
    const auto shared = std::make_shared<const MbmcSteps>(steps);
    // The shared_ptr keeps the steps alive as long as any of these lambdas, even after the
    // caller's `steps` is gone. Console and transport are captured by reference and must outlive
    // the services.
    services.unlockedForSdr = [&console, shared](const ScriptServices::Work& work,
                                                 Failures failures) {
        return MbmcSequences(console, *shared, failures).unlockedForSdr(work);
    };
    services.onMbmcInterface = [&console, &transport, shared](const ScriptServices::Work& work) {
        // The named switch object stays alive for the whole of work() and is destroyed only after
        // it returns. An unnamed temporary would be destroyed before work() ran.
        const MbmcInterfaceSwitch onMbmc(console.run(), transport, *shared);
        return work();
    };
    // Unlike unlockedForSdr, the byte writes build their sequence without a failures argument.
    services.writeMbmcByte = [&console, shared](std::uint16_t address, std::uint8_t value) {
        return MbmcSequences(console, *shared).writeFlashByte(address, value);
    };
    services.modifyMbmcByte = [&console, shared](std::uint16_t address, std::uint8_t andMask,
                                                 std::uint8_t orMask) {
        return MbmcSequences(console, *shared).modifyFlashByte(address, andMask, orMask);
    };
    services.relockMbmc = [shared] { return shared->relock(); };
}

ScriptServices scriptServices(LibFunct& lib, CProto& proto, CFRU& fru) {
    ScriptServices services;
    wireMbmcServices(services, lib, proto.state(), mbmcSteps(proto, lib));
    services.cycleFirmwareTransferMode = [&proto] { return cycleFirmwareTransferMode(proto); };
    services.clearSdrRepository = [&lib, &proto] {
        return SDRFile(lib, proto).clearSdrRepository();
    };
    services.programSdrFile = [&lib, &proto](std::string_view name, ScriptServices::Names names) {
        return SDRFile(lib, proto).programSdrFile(name, names);
    };
    services.programTblFile = [&lib, &proto](std::string_view name, ScriptServices::Names names) {
        return CTBLFile(lib, proto).programTblFile(name, names);
    };
    services.programPefFile = [&lib, &proto](std::string_view name, ScriptServices::Names names) {
        return CPEFFile(lib, proto).programPefFile(name, names);
    };
    services.checkFile = [&lib, &proto](TargetKind kind, std::string_view name,
                                        ScriptServices::Names names) {
        switch (kind) {
        case TargetKind::Sdr:
            return SDRFile(lib, proto).checkSdrFile(name, names);
        case TargetKind::Table:
            return CTBLFile(lib, proto).loadTblFile(name, names);
        case TargetKind::Pef:
            return CPEFFile(lib, proto).loadPefFile(name, names);
        // Any other target kind passes without a file check.
        default:
            return ErrorCode::kSuccess;
        }
    };
    services.prepareFru = [&fru](FruTarget& target) {
        // Reset on every call, so a value left on the shared fru object by earlier use does not
        // carry into this preparation.
        fru.fileValuesOnly = false;
        fru.setCurrentTarget(target);
        return fru.PrepareFru();
    };
    services.commitFru = [&fru](bool write) {
        // A false `write` discards the prepared data and still counts as success.
        if (write)
            return fru.CommitPrepared();
        fru.DropPrepared();
        return ErrorCode::kSuccess;
    };
    return services;
}

decltype(ScriptHooks::probe) probeHook(PlatformProbe& probe) {
    return [&probe](ScriptInterpreter& script, const ScriptLine& line) {
        const ProbeFlags flags = [&script](std::string_view name) { return script.addFlag(name); };
        const ProbeVerdict answer = probe.run(line.arguments, flags);
        // answer.found is three-way: empty gives None, true gives Found, false gives NotFound.
        script.setProbeResult(!answer.found   ? ProbeResult::None
                              : *answer.found ? ProbeResult::Found
                                              : ProbeResult::NotFound);
        return answer.code;
    };
}

ErrorCode runScript(platform::Platform& machine, LibFunct& lib, CProto& proto,
                    std::string_view fileName) {
    ScriptHooks hooks;
    // Detection ignores the run context and goes straight to the protocol object.
    hooks.detect = [&proto](RunContext&) { return detectBmc(proto); };
    // Made before scriptServices, which captures it by reference. fru, smbios and probe all live
    // until runConfigurationScript returns.
    CFRU fru(lib, proto);
    hooks.services = scriptServices(lib, proto, fru);
    SMBFile smbios(lib, machine.memory, machine.bios);
    PlatformProbe probe(lib, proto, smbios, fru.access());
    hooks.probe = probeHook(probe);
    return runConfigurationScript(lib, fileName, hooks);
}

} // namespace pellam
