#include "app/script_services.h"

#include "ipmi/detect_bmc.h"
#include "mbmc/mbmc_access.h"
#include "sdr/sdr_file.h"
#include "tables/pef_file.h"
#include "tables/tbl_file.h"

namespace pellam {

ScriptServices scriptServices(LibFunct& lib, CProto& proto, CFRU& fru) {
    ScriptServices services;
    services.unlockMbmc = [&lib, &proto] { return unlockMbmc(proto, lib); };
    services.relockMbmc = [&proto] { return relockMbmc(proto); };
    services.setMbmcOption = [&proto](bool on) { return setMbmcOption(proto, on); };
    services.mbmcMemoryAccess = [&proto](std::uint16_t address, std::span<std::uint8_t> bytes,
                                         bool write, std::uint8_t& completionCode,
                                         bool shortVerify) {
        return mbmcMemoryAccess(proto, address, bytes, write, bytes.size(), completionCode,
                                shortVerify);
    };
    services.enableSmbusAccess = [&proto] { return enableSmbusAccess(proto); };
    services.disableSmbusAccess = [&proto] { return disableSmbusAccess(proto); };
    services.findSmbusController = [&proto] { return findSmbusController(proto); };
    services.transportState = [&proto]() -> TransportState& { return proto.state(); };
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
    services.prepareFru = [&fru](FruTarget& target) {
        fru.fileValuesOnly = false;
        fru.setCurrentTarget(target);
        return fru.PrepareFru();
    };
    services.commitFru = [&fru](bool write) {
        if (write)
            return fru.CommitPrepared();
        fru.DropPrepared();
        return ErrorCode::kSuccess;
    };
    return services;
}

} // namespace pellam
