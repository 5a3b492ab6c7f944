#include "common/host_dos.h"
#include "common/keyboard_factory.h"
#include "common/screen_factory.h"
#include "hw/hw_machine.h"
#include "platform/platform.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/machine_file.h"
#include "sim/machine/presets.h"

#include <cstdio>

namespace platform {
namespace {

// Keyboard, screen and DOS layer are the same for both backends.
struct Console {
    explicit Console(const Environment& env)
        : keyboard(common::makeKeyboard(env)), screen(common::makeScreen(env)),
          dos(common::makeDos(env)) {}
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Dos> dos;
};

class SimSession final : public PlatformSession {
  public:
    SimSession(std::unique_ptr<sim::MachineFile> file, const Environment& env)
        : file_(std::move(file)), before_(file_->state()), model_(file_->state()),
          machine_(file_->state(), model_),
          console_(env), platform_{machine_.ports(),   machine_.memory(),
                                   machine_.bios(),    machine_.clock(),
                                   *console_.keyboard, *console_.screen,
                                   *console_.dos,      env} {
        // SEL and SDR time stamps follow the board's own (virtual) clock.
        model_.setSecondsSource(
            [](void* clock) { return static_cast<sim::VirtualClock*>(clock)->secondsSinceEpoch(); },
            &machine_.clock());
    }

    Platform& platform() override { return platform_; }

    bool finish(std::string& error) override {
        if (finished_)
            return true;
        finished_ = true;
        // Only a run that changed the board rewrites its file.
        if (file_->state() == before_)
            return true;
        return file_->save(error);
    }

  private:
    std::unique_ptr<sim::MachineFile> file_;
    sim::MachineState before_;
    sim::BmcModel model_;
    sim::SimMachine machine_;
    Console console_;
    Platform platform_;
    bool finished_ = false;
};

class HwSession final : public PlatformSession {
  public:
    HwSession(std::unique_ptr<hw::HwMachine> machine, const Environment& env)
        : machine_(std::move(machine)),
          console_(env), platform_{machine_->ports(),  machine_->memory(),
                                   machine_->bios(),   machine_->clock(),
                                   *console_.keyboard, *console_.screen,
                                   *console_.dos,      env} {}

    Platform& platform() override { return platform_; }
    bool finish(std::string&) override { return true; }

  private:
    std::unique_ptr<hw::HwMachine> machine_;
    Console console_;
    Platform platform_;
};

std::unique_ptr<PlatformSession> openSimulated(const Environment& env, std::string& error) {
    std::string path = env.get("BMC_MACHINE").value_or("machine.json");
    sim::MachineState initial;
    sim::makePreset("server", initial);
    bool created = false;
    auto file = sim::MachineFile::openOrCreate(path, initial, created, error);
    if (!file)
        return nullptr;
    if (created)
        std::fprintf(stderr, "%s: created from the server preset\n", path.c_str());
    return std::make_unique<SimSession>(std::move(file), env);
}

} // namespace

std::unique_ptr<PlatformSession> openPlatform(const Environment& env, std::string& error) {
    std::string backend = env.get("BMC_PLATFORM").value_or("sim");
    if (backend == "sim" || backend.empty())
        return openSimulated(env, error);
    if (backend == "hw") {
        auto machine = hw::openHardware(error);
        if (!machine)
            return nullptr;
        return std::make_unique<HwSession>(std::move(machine), env);
    }
    error = "BMC_PLATFORM=" + backend + ": unknown platform (sim or hw)";
    return nullptr;
}

} // namespace platform
