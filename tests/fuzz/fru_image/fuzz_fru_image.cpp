#include "bmc/cproto.h"
#include "common/fuzz_rig.h"
#include "fru/cfru.h"
#include "fru/fru_device_reader.h"
#include "ipmi/detect_bmc.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <list>

// Whatever a FRU device holds: the server preset's BMC FRU 0 carries the
// fuzz input (up to 2 KB), and both the image reader and the /D FRU display
// take it. A read never keeps more than the image's buffers hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sim::MachineState preset = [] {
        sim::MachineState state;
        sim::makePreset("server", state);
        return state;
    }();
    constexpr std::size_t kLargestDevice = 2048;
    sim::MachineState state = preset;
    state.fru[0].data.assign(data, data + std::min(size, kLargestDevice));
    sim::BmcModel bmc(state);
    sim::SimMachine machine(state, bmc);
    fuzz::Rig rig("NONE", {});
    rig.run.bmcMachine.emplace(
        pellam::BmcPlatform{machine.ports(), machine.bios(), machine.clock()});
    pellam::LibFunct lib(rig.run);
    pellam::CProto proto(rig.run);
    if (pellam::detectBmc(proto) != pellam::ErrorCode::kSuccess)
        return 0;
    pellam::CFRU fru(lib, proto);
    std::list<pellam::FruTarget> targets;
    targets.push_back(pellam::defaultFruTarget(rig.run));
    fru.adoptTargets(std::move(targets));

    pellam::FruImage image;
    if (pellam::ReadFruDevice(fru.access(), lib, *fru.currentTarget(), image, true) ==
        pellam::ErrorCode::kSuccess) {
        fuzz::require(image.internalUseLength <= pellam::FruImage::kInternalUseSize);
        for (const std::uint16_t length :
             {image.chassisLength, image.boardLength, image.productLength})
            fuzz::require(length <= pellam::InfoArea::kRawSize);
    }
    fru.DisplayFru("");
    return 0;
}
