#pragma once

// The special-access services on the real simulated machine, with every
// request the controller receives recorded.

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"
#include "core/output_sink.h"
#include "mbmc/mbmc_access.h"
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

// Passes everything to the model and keeps what came in.
class RecordingEndpoint final : public sim::BmcEndpoint {
  public:
    explicit RecordingEndpoint(sim::BmcModel& model) : model_(model) {}
    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        requests.emplace_back(request.begin(), request.end());
        return model_.handle(request);
    }
    void firmwareTransferCommand(std::uint8_t hostCommand,
                                 std::span<const std::uint8_t> data) override {
        Bytes command{hostCommand};
        command.insert(command.end(), data.begin(), data.end());
        transferCommands.push_back(command);
        model_.firmwareTransferCommand(hostCommand, data);
    }
    bool messageWaiting() const override { return model_.messageWaiting(); }

    // Requests whose NetFn/LUN and command bytes are these.
    std::size_t count(std::uint8_t netFnLun, std::uint8_t command) const {
        std::size_t n = 0;
        for (const Bytes& r : requests)
            n += r.size() >= 2 && r[0] == netFnLun && r[1] == command;
        return n;
    }

    std::vector<Bytes> requests;
    std::vector<Bytes> transferCommands;

  private:
    sim::BmcModel& model_;
};

// Passes port accesses to the machine and keeps the SMBus block writes the
// host controller was given: host command, then the block data bytes.
class RecordingPorts final : public platform::Ports {
  public:
    explicit RecordingPorts(platform::Ports& ports) : ports_(ports) {}
    std::uint8_t in8(std::uint16_t port) override { return ports_.in8(port); }
    void out8(std::uint16_t port, std::uint8_t value) override {
        constexpr std::uint16_t kHostCommand = 3;
        constexpr std::uint16_t kBlockData = 7;
        if (smbusBase != 0 && port == smbusBase + kHostCommand)
            smbusWrites.push_back({value});
        else if (smbusBase != 0 && port == smbusBase + kBlockData && !smbusWrites.empty())
            smbusWrites.back().push_back(value);
        ports_.out8(port, value);
    }
    std::uint32_t in32(std::uint16_t port) override { return ports_.in32(port); }
    void out32(std::uint16_t port, std::uint32_t value) override { ports_.out32(port, value); }

    std::uint16_t smbusBase = 0;
    std::vector<Bytes> smbusWrites;

  private:
    platform::Ports& ports_;
};

class MbmcRig {
  public:
    explicit MbmcRig(std::string_view preset, std::vector<sim::FaultRule> faults = {}) {
        if (!sim::makePreset(preset, state))
            ADD_FAILURE() << "unknown preset " << preset;
        state.faults = std::move(faults);
    }

    // Builds the machine from `state` and detects its controller; the
    // recording starts after detection.
    void start() {
        model_ = std::make_unique<sim::BmcModel>(state);
        endpoint_ = std::make_unique<RecordingEndpoint>(*model_);
        machine_ = std::make_unique<sim::SimMachine>(state, *endpoint_);
        run_.emplace(ConsolePlatform{keyboard, dos, env, machine_->clock()}, out);
        ports_ = std::make_unique<RecordingPorts>(machine_->ports());
        ports_->smbusBase = machine_->smbusBase();
        run_->bmcMachine.emplace(BmcPlatform{*ports_, machine_->bios(), machine_->clock()});
        lib_.emplace(*run_);
        proto_.emplace(*run_);
        ASSERT_EQ(detectBmc(*run_), ErrorCode::kSuccess);
        endpoint_->requests.clear();
        ports_->smbusWrites.clear();
    }

    RunContext& run() { return *run_; }
    // The run's console services and transport object.
    LibFunct& lib() { return *lib_; }
    CProto& proto() { return *proto_; }
    RecordingEndpoint& bmc() { return *endpoint_; }
    RecordingPorts& ports() { return *ports_; }
    Bytes memory(std::size_t address, std::size_t count) const {
        const auto from = state.mbmc.memory.begin() + static_cast<std::ptrdiff_t>(address);
        return Bytes(from, from + static_cast<std::ptrdiff_t>(count));
    }
    double elapsedMs() const { return static_cast<double>(machine_->clock().nanos()) / 1e6; }

    sim::MachineState state;
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    StringSink out;

  private:
    std::unique_ptr<sim::BmcModel> model_;
    std::unique_ptr<RecordingEndpoint> endpoint_;
    std::unique_ptr<sim::SimMachine> machine_;
    std::unique_ptr<RecordingPorts> ports_;
    std::optional<RunContext> run_;
    std::optional<LibFunct> lib_;
    std::optional<CProto> proto_;
};

// A 16-byte password field holding `text`.
inline Bytes passwordField(std::string_view text) {
    Bytes bytes(16, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

inline constexpr std::uint8_t kConfigByte = 0x3A;
inline constexpr std::uint8_t kPasswordStart = 0x3B;

} // namespace pellam::test
