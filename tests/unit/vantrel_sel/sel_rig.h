/*
 * Sets up one test's simulated board and the viewer's SEL access to it. The constructor fills
 * `state` from a named preset and removes its fault rules, so a case can edit entries and faults
 * before calling start(). start() then builds, in order, the recording BMC, the machine on it, the
 * transport whose console text goes to `console`, the opened BMC session, the SelAccess and the
 * SMBIOS names. Finally it clears the recorder, so counts begin at the viewer's first request.
 * readDecoded and readRaw read the log into model_ with the shared setup.
 */
#pragma once

#include "../support/recording_bmc.h"
#include "sel/sel_reader.h"
#include "shipped_strings.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <memory>
#include <vector>

namespace vantrel::test {

inline constexpr std::uint8_t kStorageLun0 = 0x28; // NetFn Storage, LUN 0

using sim_test::RecordingBmc;

// The simulated board with its SEL, and the viewer's SEL access to it.
struct SelRig {
    explicit SelRig(const char* preset = "server") {
        sim::makePreset(preset, state);
        state.faults.clear();
    }
    // Brings the machine up; call after changing `state`.
    void start() {
        recorder = std::make_unique<RecordingBmc>(state);
        machine = std::make_unique<sim::SimMachine>(state, *recorder);
        transport = std::make_unique<BmcTransport>(machine->ports(), machine->clock(),
                                                   [this](std::string_view t) { console += t; });
        std::uint8_t interface = 0, version = 0;
        EXPECT_EQ(transport->bmcOpen(interface, version), BmcResult::Ok);
        access = std::make_unique<SelAccess>(*transport, machine->clock());
        names = smbiosNamesFrom(machine->memory());
        recorder->forget();
    }
    // How many requests carried this Storage command.
    int storageCount(std::uint8_t command) const {
        return static_cast<int>(recorder->count(kStorageLun0, command));
    }
    ViewerResult readDecoded() {
        const DecodeContext context{strings.ui, names};
        return readLogDecoded(*access, context, setup, model_);
    }
    ViewerResult readRaw() { return readLogRaw(*access, strings.ui, setup, model_); }
    std::string row(std::size_t i) const { return narrow(model_.rows.at(i)); }
    std::string detail(std::size_t slot) const {
        return narrow(model_.details.at(slot).description());
    }

    sim::MachineState state;
    std::unique_ptr<RecordingBmc> recorder;
    std::unique_ptr<sim::SimMachine> machine;
    std::unique_ptr<BmcTransport> transport;
    std::unique_ptr<SelAccess> access;
    std::string console;
    ShippedStrings strings;
    SmbiosNames names;
    SelReadSetup setup{.columnWidths = {4, 19, 50, 146, 27}};
    SelModel model_;
};

// A fault rule on one Storage command.
inline sim::FaultRule storageFault(sim::FaultKind kind, std::uint8_t command) {
    sim::FaultRule rule;
    rule.kind = kind;
    // 0x0A shifted left by two is the 0x28 byte that storageCount counts requests by.
    rule.netfn = 0x0A;
    rule.cmd = command;
    return rule;
}

} // namespace vantrel::test
