#pragma once

// SDR programming on the real simulated machine, with every request the
// controller receives recorded; optionally an erase that never finishes.

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"
#include "core/output_sink.h"
#include "sdr/sdr_file.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStorageRequest = 0x28; // NetFn Storage, LUN 0

class SdrEndpoint final : public sim::BmcEndpoint {
  public:
    explicit SdrEndpoint(sim::BmcModel& model) : model_(model) {}

    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        requests.emplace_back(request.begin(), request.end());
        sim::BmcReply reply = model_.handle(request);
        // The erase status keeps saying "in progress".
        const bool eraseStatus = request.size() == 8 && request[0] == kStorageRequest &&
                                 request[1] == 0x27 && request[7] == 0x00;
        if (eraseNeverEnds && eraseStatus && reply.bytes.size() == 4)
            reply.bytes[3] = 0x00;
        return reply;
    }
    void firmwareTransferCommand(std::uint8_t hostCommand,
                                 std::span<const std::uint8_t> data) override {
        model_.firmwareTransferCommand(hostCommand, data);
    }
    bool messageWaiting() const override { return model_.messageWaiting(); }

    // The storage requests with this command byte, in order.
    std::vector<Bytes> storage(std::uint8_t command) const {
        std::vector<Bytes> found;
        for (const Bytes& r : requests)
            if (r.size() >= 2 && r[0] == kStorageRequest && r[1] == command)
                found.push_back(r);
        return found;
    }

    std::vector<Bytes> requests;
    bool eraseNeverEnds = false;

  private:
    sim::BmcModel& model_;
};

class SdrRig {
  public:
    explicit SdrRig(std::string_view preset, std::vector<sim::FaultRule> faults = {}) {
        if (!sim::makePreset(preset, state))
            ADD_FAILURE() << "unknown preset " << preset;
        state.faults = std::move(faults);
    }

    // Builds the machine from `state` and detects its controller; the
    // recording starts after detection.
    void start() {
        model_ = std::make_unique<sim::BmcModel>(state);
        endpoint_ = std::make_unique<SdrEndpoint>(*model_);
        machine_ = std::make_unique<sim::SimMachine>(state, *endpoint_);
        run_.emplace(ConsolePlatform{keyboard, dos, env, machine_->clock()}, out);
        run_->bmcMachine.emplace(
            BmcPlatform{machine_->ports(), machine_->bios(), machine_->clock()});
        lib_.emplace(*run_);
        proto_.emplace(*run_);
        ASSERT_EQ(detectBmc(*run_), ErrorCode::kSuccess);
        endpoint_->requests.clear();
    }

    ErrorCode program(std::string_view text, std::vector<std::string> names = {}) {
        dos.put("TEST.SDR", std::string(text));
        return SDRFile(lib(), proto()).programSdrFile("TEST.SDR", names);
    }

    RunContext& run() { return *run_; }
    // The run's console services and transport object.
    LibFunct& lib() { return *lib_; }
    CProto& proto() { return *proto_; }
    SdrEndpoint& bmc() { return *endpoint_; }
    double elapsedMs() const { return static_cast<double>(machine_->clock().nanos()) / 1e6; }

    sim::MachineState state;
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    StringSink out;

  private:
    std::unique_ptr<sim::BmcModel> model_;
    std::unique_ptr<SdrEndpoint> endpoint_;
    std::unique_ptr<sim::SimMachine> machine_;
    std::optional<RunContext> run_;
    std::optional<LibFunct> lib_;
    std::optional<CProto> proto_;
};

} // namespace pellam::test
