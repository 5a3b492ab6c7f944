#include "bmc/cproto.h"
#include "common/fuzz_rig.h"
#include "common/reply_endpoint.h"
#include "ipmi/detect_bmc.h"
#include "probe/bmc_identity.h"
#include "sdr/sdr_file.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

// Whatever the server preset's controller answers over the KCS interface reaches
// the transport and the code that uses the answers: detection, the
// controller's identity shown, then a whole SDR repository read. Each answer must be
// checked before it is used: a read past what arrived is a finding of the
// sanitizers, and every record kept fits the record area.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sim::MachineState preset = [] {
        sim::MachineState state;
        sim::makePreset("server", state);
        return state;
    }();
    sim::MachineState state = preset;
    fuzz::ReplyEndpoint bmc({data, size});
    sim::SimMachine machine(state, bmc);
    fuzz::Rig rig("NONE", {});
    rig.run.bmcMachine.emplace(
        pellam::BmcPlatform{machine.ports(), machine.bios(), machine.clock()});
    pellam::LibFunct lib(rig.run);
    pellam::CProto proto(rig.run);
    pellam::detectBmc(proto);
    pellam::BmcIdentity(lib, proto).show();

    pellam::SDRFile sdr(lib, proto);
    sdr.readSdrRepository(0x0000);
    for (const pellam::SdrRecord& record : sdr.repositoryRecords())
        fuzz::require(record.bodyLength() <= pellam::SdrRecord::kMaxBodyLength);
    return 0;
}
