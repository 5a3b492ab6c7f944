#include "common/host_dos.h"
#include "common/keyboard_factory.h"
#include "common/screen_factory.h"
#include "hw/hw_machine.h"
#include "hw/ipmi_dev.h"
#include "hw/steady_clock.h"
#include "hw/transport_plan.h"
#include "lan/lan_machine.h"
#include "lan/lan_session.h"
#include "platform/platform.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/driver_device.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/machine_file.h"
#include "sim/machine/presets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
    SimSession(std::unique_ptr<sim::MachineFile> file, bool driver, const Environment& env)
        : file_(std::move(file)), before_(file_->state()), model_(file_->state()),
          machine_(file_->state(), model_), driver_(model_), console_(env),
          platform_{
              machine_.ports(),           machine_.memory(), machine_.bios(), machine_.clock(),
              *console_.keyboard,         *console_.screen,  *console_.dos,   env,
              driver ? &driver_ : nullptr} {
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
    sim::DriverDevice driver_;
    Console console_;
    Platform platform_;
    bool finished_ = false;
};

class HwSession final : public PlatformSession {
  public:
    HwSession(std::unique_ptr<hw::HwMachine> machine, std::unique_ptr<Ports> guarded,
              std::unique_ptr<IpmiDevice> device, const Environment& env)
        : machine_(std::move(machine)), guarded_(std::move(guarded)), device_(std::move(device)),
          console_(env), platform_{guarded_ ? *guarded_ : machine_->ports(),
                                   machine_->memory(),
                                   machine_->bios(),
                                   machine_->clock(),
                                   *console_.keyboard,
                                   *console_.screen,
                                   *console_.dos,
                                   env,
                                   device_.get()} {}

    Platform& platform() override { return platform_; }
    bool finish(std::string&) override { return true; }

  private:
    std::unique_ptr<hw::HwMachine> machine_;
    std::unique_ptr<Ports> guarded_;
    std::unique_ptr<IpmiDevice> device_;
    Console console_;
    Platform platform_;
};

// A BMC reached over the network: the local machine has no ports, memory or
// BIOS of that board; every request goes through the LAN session.
class LanSession final : public PlatformSession {
  public:
    LanSession(std::unique_ptr<IpmiDevice> device, const Environment& env)
        : device_(std::move(device)), console_(env),
          platform_{ports_,           memory_,       bios_, clock_,       *console_.keyboard,
                    *console_.screen, *console_.dos, env,   device_.get()} {}

    Platform& platform() override { return platform_; }
    bool finish(std::string&) override { return true; }

  private:
    std::unique_ptr<IpmiDevice> device_;
    lan::NoPorts ports_;
    lan::NoMemory memory_;
    lan::NoBios bios_;
    hw::SteadyClock clock_;
    Console console_;
    Platform platform_;
};

std::unique_ptr<PlatformSession> openNetwork(const Environment& env, std::string& error) {
    auto settings = lan::readLanSettings(env, error);
    if (!settings)
        return nullptr;
    auto device = lan::openLanSession(std::move(*settings), error);
    if (!device)
        return nullptr;
    return std::make_unique<LanSession>(std::move(device), env);
}

// What the programs end with when the platform cannot be opened.
constexpr int kPlatformFailureExit = 10;

// A privilege the run turns out to need and does not hold: the one line the
// start-up refusal would have given, and the same exit code.
[[noreturn]] void refuseInRun(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    std::exit(kPlatformFailureExit);
}

// The real machine, reached as BMC_TRANSPORT and the kernel's drivers say.
// Through the kernel's device the ports are taken only if a command needs
// them; physical memory only when SMBIOS is read and the kernel does not
// offer its tables.
std::unique_ptr<PlatformSession> openHardware(const Environment& env, std::string& error) {
    const auto plan = hw::planTransport(env.get("BMC_TRANSPORT"), "", error);
    if (!plan)
        return nullptr;
    const auto ports =
        plan->transport == hw::Transport::Ports ? hw::PortAccess::Now : hw::PortAccess::OnDemand;
    auto machine = hw::openHardwareOnDemand(hw::HwOptions{}, ports, refuseInRun, error);
    if (!machine)
        return nullptr;
    std::unique_ptr<IpmiDevice> device;
    if (plan->transport == hw::Transport::Device) {
        device = hw::openIpmiDevice(plan->deviceNode, error);
        if (!device)
            return nullptr;
    }
    std::unique_ptr<Ports> guarded;
    if (plan->smbusRange) {
        const auto [first, last] = *plan->smbusRange;
        guarded = std::make_unique<hw::GuardedPorts>(machine->ports(), first, last, [] {
            std::fputs("the kernel's i2c_i801 driver holds the SMBus controller: its ports are "
                       "left alone (BMC_TRANSPORT=smbus uses them anyway)\n",
                       stderr);
        });
    }
    return std::make_unique<HwSession>(std::move(machine), std::move(guarded), std::move(device),
                                       env);
}

// BMC_TRANSPORT=dev gives the simulated board an operating-system driver
// that owns its KCS interface; kcs and smbus are the ports, as by default.
std::unique_ptr<PlatformSession> openSimulated(const Environment& env, std::string& error) {
    const std::string transport = env.get("BMC_TRANSPORT").value_or("");
    if (transport != "" && transport != "kcs" && transport != "smbus" && transport != "dev") {
        error = "BMC_TRANSPORT=" + transport + ": unknown transport (kcs, smbus, dev or lan)";
        return nullptr;
    }
    std::string path = env.get("BMC_MACHINE").value_or("machine.json");
    sim::MachineState initial;
    sim::makePreset("server", initial);
    bool created = false;
    auto file = sim::MachineFile::openOrCreate(path, initial, created, error);
    if (!file)
        return nullptr;
    if (created)
        std::fprintf(stderr, "%s: created from the server preset\n", path.c_str());
    const bool driver = transport == "dev";
    if (driver && file->state().interface != sim::InterfaceKind::Kcs) {
        error = "BMC_TRANSPORT=dev: no IPMI device (the simulated board has no BMC on KCS)";
        return nullptr;
    }
    return std::make_unique<SimSession>(std::move(file), driver, env);
}

} // namespace

std::unique_ptr<PlatformSession> openPlatform(const Environment& env, std::string& error) {
    // Over the network the board is remote whatever backend is chosen.
    if (env.get("BMC_TRANSPORT").value_or("") == "lan")
        return openNetwork(env, error);
    std::string backend = env.get("BMC_PLATFORM").value_or("sim");
    if (backend == "sim" || backend.empty())
        return openSimulated(env, error);
    if (backend == "hw")
        return openHardware(env, error);
    error = "BMC_PLATFORM=" + backend + ": unknown platform (sim or hw)";
    return nullptr;
}

} // namespace platform
