#pragma once

// The transport's hardware for these tests: the simulated machine's virtual
// clock, PC timers and KCS interface, with a scripted BMC behind the KCS
// interface and recording wrappers around the ports and the clock. The SMBus
// host controller with the mBMC behind it and the PCI BIOS stay small fakes:
// their tests script failures the simulator cannot give (a number of failed
// block writes or block reads, then success; a block count of the fake's
// choosing; any PCI BIOS word).

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"
#include "platform/kcs_error_exit.h"
#include "sim/bmc/fault_rules.h"
#include "sim/devices/kcs_device.h"
#include "sim/devices/pc_timers.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/virtual_clock.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;
using Responder = std::function<Bytes(const Bytes& request)>;

// Answers every request with its response NetFn, the command, completion
// code 0 and `data`.
inline Responder answerWith(Bytes data) {
    return [data](const Bytes& request) {
        Bytes reply(3 + data.size());
        reply[0] = static_cast<std::uint8_t>(request.at(0) + 4);
        reply[1] = request.at(1);
        std::copy(data.begin(), data.end(), reply.begin() + 3);
        return reply;
    };
}

// The BMC behind the simulated KCS interface: records every request that
// reaches it and answers through `respond`, under the machine's fault rules
// as the BMC model applies them.
class ScriptedBmc final : public sim::BmcEndpoint {
  public:
    explicit ScriptedBmc(std::vector<sim::FaultRule>& faults) : faults_(faults) {}

    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        const Bytes bytes(request.begin(), request.end());
        requests.push_back(bytes);
        bool counted = false;
        return sim::bmc::replyUnderRules(
            faults_, request, [&] { return respond(bytes); }, counted);
    }
    void firmwareTransferCommand(std::uint8_t, std::span<const std::uint8_t>) override {}
    bool messageWaiting() const override { return sms; }

    Responder respond = answerWith({});
    std::vector<Bytes> requests;
    bool sms = false; // a bridged answer waits: SMS_ATN

  private:
    std::vector<sim::FaultRule>& faults_;
};

// A fault rule of the machine file for every request (NetFn and command when given).
inline sim::FaultRule kcsFault(sim::FaultKind kind, std::optional<std::uint32_t> times = {},
                               std::optional<std::uint8_t> netfn = {},
                               std::optional<std::uint8_t> cmd = {}) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.times = times;
    rule.netfn = netfn;
    rule.cmd = cmd;
    return rule;
}

// The simulated clock, with every delay() the program asks for recorded.
class RecordingClock final : public platform::Clock {
  public:
    explicit RecordingClock(sim::VirtualClock& clock) : clock_(clock) {}

    std::uint64_t millis() override { return clock_.millis(); }
    std::uint64_t micros() override { return clock_.micros(); }
    void delay(std::uint32_t milliseconds) override {
        delays.push_back(milliseconds);
        clock_.delay(milliseconds);
    }
    void pauseMicros(std::uint32_t micros) override {
        ++pauses;
        clock_.pauseMicros(micros);
    }
    std::uint32_t secondsSinceMidnight() override { return clock_.secondsSinceMidnight(); }
    std::tm localTime() override { return clock_.localTime(); }
    bool timerBitsKeepTime() const override { return timerBitsKeep; }

    std::vector<std::uint32_t> delays;
    int pauses = 0;
    // False: waits measured on the clock, as on a real machine.
    bool timerBitsKeep = true;

  private:
    sim::VirtualClock& clock_;
};

// The chipset SMBus host controller (block protocol, byte by byte) with the
// mBMC at slave address 84h behind it.
struct SmbusDevice {
    static constexpr std::uint8_t kByteDone = 0x80;
    static constexpr std::uint8_t kInterrupt = 0x02;
    static constexpr std::uint8_t kDeviceError = 0x04;

    std::uint16_t base = 0x0400;
    Responder respond = answerWith({});
    std::vector<Bytes> requests; // block writes delivered
    std::vector<std::uint8_t> hostCommands;
    int writeStarts = 0;
    int readStarts = 0;
    int failWrites = 0; // the next block writes end with a device error
    int failReads = 0;
    std::optional<std::uint8_t> countOverride; // block count reported on reads

    std::uint8_t regs[8] = {};
    Bytes tx;
    Bytes reply;
    bool reading = false;
    int readClears = 0;

    bool claims(std::uint16_t port) const { return port >= base && port < base + 8; }
    std::uint8_t read(std::uint16_t port) { return regs[port - base]; }
    void write(std::uint16_t port, std::uint8_t value) {
        const auto reg = port - base;
        if (reg == 0)
            return clearStatus(value);
        regs[reg] = value;
        if (reg == 2 && (value & 0x40) != 0)
            start();
    }
    void start() {
        std::uint8_t& status = regs[0];
        reading = (regs[4] & 1) != 0;
        if (!reading) {
            ++writeStarts;
            hostCommands.push_back(regs[3]);
            tx = {regs[7]};
            status = failWrites > 0 ? (--failWrites, kDeviceError) : kByteDone;
            if (status == kByteDone && tx.size() >= regs[5])
                deliver();
            return;
        }
        ++readStarts;
        if (failReads > 0) {
            --failReads;
            status = kDeviceError;
            return;
        }
        readClears = 0;
        regs[5] = countOverride ? *countOverride : static_cast<std::uint8_t>(reply.size());
        regs[7] = reply.empty() ? 0 : reply[0];
        status = kByteDone;
    }
    void clearStatus(std::uint8_t value) {
        std::uint8_t& status = regs[0];
        const bool byteDone = (status & value & kByteDone) != 0;
        status = static_cast<std::uint8_t>(status & ~value);
        if (!reading) {
            if (!byteDone)
                return;
            tx.push_back(regs[7]);
            if (tx.size() >= regs[5])
                deliver();
            else
                status |= kByteDone;
            return;
        }
        // Every acknowledgement after the first lets the next byte in.
        if ((value & kByteDone) == 0)
            return;
        if (++readClears >= 2 && static_cast<std::size_t>(readClears - 1) < reply.size()) {
            regs[7] = reply[static_cast<std::size_t>(readClears - 1)];
            status |= kByteDone;
        }
    }
    void deliver() {
        regs[0] = kInterrupt;
        requests.push_back(tx);
        if (regs[3] == 0x02)
            reply = respond(tx);
    }
};

struct PciCall {
    std::uint8_t bus, device, function, reg;
    bool operator==(const PciCall&) const = default;
};

class FakeBios final : public platform::Bios {
  public:
    platform::PciBiosWord pciReadConfigWord(std::uint8_t bus, std::uint8_t device,
                                            std::uint8_t function, std::uint8_t reg) override {
        calls.push_back({bus, device, function, reg});
        return word;
    }
    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry&, platform::PnpSmbiosInfo&) override {
        return platform::kPnpFunctionNotSupported;
    }
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry&, std::uint16_t&,
                                        std::vector<std::uint8_t>&, std::uint16_t) override {
        return platform::kPnpFunctionNotSupported;
    }
    std::uint16_t equipmentWord() override { return 0; }

    platform::PciBiosWord word{0x81, 0}; // function not supported
    std::vector<PciCall> calls;
};

// The simulated machine's I/O space as the program sees it, counting the
// KCS accesses the tests look at. Ports in `fixed` read a constant, the SMBus
// fake (when attached) answers its ports, and a dead refresh bit keeps port
// 61h at one value; every access costs the port bus's time.
class CountingPorts final : public platform::Ports {
  public:
    static constexpr std::uint16_t kKcsData = sim::KcsDevice::kDataPort;
    static constexpr std::uint16_t kKcsCommand = sim::KcsDevice::kStatusPort;

    CountingPorts(sim::PortBus& bus, sim::VirtualClock& clock) : bus_(bus), clock_(clock) {}

    std::uint8_t in8(std::uint16_t port) override {
        if (auto it = fixed.find(port); it != fixed.end())
            return cost(it->second);
        if (smbus && smbus->claims(port))
            return cost(smbus->read(port));
        if (port == sim::PcTimers::kPortB && !refreshAlive)
            return static_cast<std::uint8_t>(bus_.in8(port) & ~sim::PcTimers::kRefreshBit);
        if (port == kKcsData)
            ++dataReads;
        if (port == kKcsCommand)
            ++statusReads;
        return bus_.in8(port);
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        if (smbus && smbus->claims(port)) {
            cost(0);
            smbus->write(port, value);
            return;
        }
        if (port == kKcsCommand && value == sim::KcsDevice::kGetStatusAbort)
            ++aborts;
        bus_.out8(port, value);
    }
    std::uint32_t in32(std::uint16_t port) override { return bus_.in32(port); }
    void out32(std::uint16_t port, std::uint32_t value) override { bus_.out32(port, value); }

    int aborts = 0;      // GET_STATUS/ABORT written: the error exits run
    int dataReads = 0;   // reads of the KCS data register
    int statusReads = 0; // reads of the KCS status register
    std::map<std::uint16_t, std::uint8_t> fixed;
    SmbusDevice* smbus = nullptr;
    bool refreshAlive = true;

  private:
    std::uint8_t cost(std::uint8_t value) {
        clock_.advance(sim::VirtualClock::kPortAccessNanos);
        return value;
    }

    sim::PortBus& bus_;
    sim::VirtualClock& clock_;
};

// A run on the simulated KCS interface with the scripted BMC behind it; the
// SMBus fake and the PCI BIOS fake at hand.
struct BmcRig {
    BmcRig() {
        timers.attachTo(bus);
        restart();
        run.bmcMachine.emplace(BmcPlatform{ports, bios, clock});
    }
    // A fresh KCS interface and BMC (idle, answering with no data) under
    // `rules`; the counts start again. Time goes on.
    void restart(std::vector<sim::FaultRule> rules = {}) {
        if (kcs)
            bus.detach(*kcs);
        faults = std::move(rules);
        bmc.requests.clear();
        bmc.respond = answerWith({});
        bmc.sms = false;
        kcs.emplace(simClock, bmc, faults);
        kcs->attachTo(bus);
        ports.aborts = ports.dataReads = 0;
    }
    // No KCS interface: both registers float at FFh.
    void noKcs() { bus.detach(*kcs); }
    // Puts the mBMC on the SMBus instead of the KCS BMC, for the transport
    // object with that state.
    void useMbmc(TransportState& transport) {
        noKcs();
        ports.smbus = &smbus;
        run.bmc.interfaceKind = InterfaceKind::Mbmc;
        transport.smbusBase = smbus.base;
        transport.smbusSlaveAddress = 0x84;
    }
    // The KCS status register, read behind the program's back once the
    // interface has had the time to take whatever was written last.
    std::uint8_t kcsStatus() {
        simClock.advance(100'000);
        return bus.in8(CountingPorts::kKcsCommand);
    }
    std::uint8_t kcsState() { return kcsStatus() & platform::kcs::kStateMask; }
    // Leaves the interface in its error state, as a failed exchange of an
    // earlier program would (an illegal control code).
    void leaveInErrorState() {
        bus.out8(CountingPorts::kKcsCommand, 0x65);
        EXPECT_EQ(kcsState(), platform::kcs::kErrorState);
    }
    // Virtual time in microseconds.
    std::uint64_t now() const { return simClock.nanos() / 1000; }
    std::uint64_t elapsedSince(std::uint64_t start) const { return now() - start; }

    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    sim::VirtualClock simClock;
    RecordingClock clock{simClock};
    sim::PortBus bus{simClock};
    sim::PcTimers timers{simClock};
    std::vector<sim::FaultRule> faults; // the machine file's rules
    ScriptedBmc bmc{faults};
    std::optional<sim::KcsDevice> kcs;
    CountingPorts ports{bus, simClock};
    FakeBios bios;
    SmbusDevice smbus;
    StringSink out;
    RunContext run{ConsolePlatform{keyboard, dos, env, clock}, out};
};

} // namespace pellam::test
