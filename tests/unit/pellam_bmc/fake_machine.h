#pragma once

// Small register-level stand-ins for the transport's hardware: a virtual
// clock that every port access advances, the PC timer bits, a scripted KCS
// BMC, an SMBus host controller with the mBMC behind it and a PCI BIOS.

#include "../pellam_input/fake_platform.h"
#include "bmc/cproto.h"

#include <functional>
#include <map>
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

class VirtualClock final : public platform::Clock {
  public:
    std::uint64_t micros() override { return ++now; }
    std::uint64_t millis() override { return ++now / 1000; }
    void delay(std::uint32_t milliseconds) override {
        delays.push_back(milliseconds);
        now += std::uint64_t{milliseconds} * 1000;
    }
    std::uint32_t secondsSinceMidnight() override { return 0; }
    std::tm localTime() override { return std::tm{}; }
    bool timerBitsKeepTime() const override { return timerBitsKeep; }

    std::uint64_t now = 0; // microseconds
    std::vector<std::uint32_t> delays;
    bool timerBitsKeep = true; // false: a real machine, waits measured on this clock
};

// The KCS system interface with a BMC that answers at once.
struct KcsDevice {
    enum State : std::uint8_t { Idle = 0, Read = 1, Write = 2, Error = 3 };

    Responder respond = answerWith({});
    std::vector<Bytes> requests;
    // Faults.
    bool ibfStuck = false;     // the BMC never takes a byte
    bool stayInWrite = false;  // no read state after the last byte
    bool silent = false;       // never offers a response byte
    bool errorOnRead = false;  // error state after the first response byte
    bool obfStuck = false;     // reading the data register never empties it
    int errorOnWriteStart = 0; // the next WRITE_STARTs put the interface in its error state

    int dataReads = 0;
    State state = Idle;
    bool obf = false;
    bool sms = false;
    std::uint8_t odr = 0;
    Bytes pending;
    bool lastByte = false;
    bool aborting = false;    // GET_STATUS/ABORT seen: the next data byte asks for the code
    bool readingCode = false; // the read phase carries the error exit's status code
    int aborts = 0;
    Bytes reply;
    std::size_t replyAt = 0;

    std::uint8_t status() const {
        return static_cast<std::uint8_t>(state << 6 | (ibfStuck ? 2 : 0) | (sms ? 4 : 0) |
                                         (obf ? 1 : 0));
    }
    std::uint8_t readData() {
        ++dataReads;
        obf = obfStuck;
        return odr;
    }
    void writeCommand(std::uint8_t value) {
        if (value == 0x60) { // GET_STATUS/ABORT: the error exit
            ++aborts;
            state = Write;
            aborting = true;
            return;
        }
        if (value == 0x61 && errorOnWriteStart > 0) {
            --errorOnWriteStart;
            state = Error;
            return;
        }
        if (value == 0x61 && state != Error) {
            readingCode = false;
            state = Write;
            pending.clear();
            lastByte = false;
            offer(0x00); // a stale byte the host must drain
        } else if (value == 0x62) {
            lastByte = true;
        }
    }
    void writeData(std::uint8_t value) {
        if (state == Write && aborting) {
            aborting = false;
            readingCode = true;
            state = Read;
            reply = {0x01}; // aborted by command
            replyAt = 0;
            offer(reply[0]);
            return;
        }
        if (state == Write) {
            pending.push_back(value);
            if (lastByte)
                answer();
        } else if (state == Read && value == 0x68) {
            if (errorOnRead && !readingCode) {
                state = Error;
                offer(0x00);
            } else if (++replyAt < reply.size()) {
                offer(reply[replyAt]);
            } else {
                state = Idle;
                offer(0x00);
            }
        }
    }
    void answer() {
        requests.push_back(pending);
        reply = respond(pending);
        replyAt = 0;
        if (stayInWrite)
            return;
        state = Read;
        if (!silent && !reply.empty())
            offer(reply[0]);
    }
    void offer(std::uint8_t value) {
        odr = value;
        obf = true;
    }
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

class FakePorts final : public platform::Ports {
  public:
    explicit FakePorts(VirtualClock& clock) : clock_(clock) {}

    std::uint8_t in8(std::uint16_t port) override {
        clock_.now += 1;
        if (auto it = fixed.find(port); it != fixed.end())
            return it->second;
        if (port == 0x61) {
            ++refreshReads;
            clock_.now += 14; // one refresh toggle about every 15 us
            return refreshAlive ? (refresh ^= 0x10) : refresh;
        }
        if (port == 0x41) {
            clock_.now += 1;
            ++timer1Reads;
            return timer1Alive ? (timer1 ^= 0x02) : timer1;
        }
        if (kcs && port == 0xCA3)
            return kcs->status();
        if (kcs && port == 0xCA2)
            return kcs->readData();
        if (smbus && smbus->claims(port))
            return smbus->read(port);
        return 0xFF;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        clock_.now += 1;
        if (kcs && port == 0xCA3)
            kcs->writeCommand(value);
        else if (kcs && port == 0xCA2)
            kcs->writeData(value);
        else if (smbus && smbus->claims(port))
            smbus->write(port, value);
    }
    std::uint32_t in32(std::uint16_t) override { return 0xFFFFFFFF; }
    void out32(std::uint16_t, std::uint32_t) override {}

    KcsDevice* kcs = nullptr;
    SmbusDevice* smbus = nullptr;
    std::map<std::uint16_t, std::uint8_t> fixed; // ports that read a constant
    bool refreshAlive = true;
    bool timer1Alive = true;
    std::uint8_t refresh = 0;
    std::uint8_t timer1 = 0;
    int timer1Reads = 0;
    int refreshReads = 0;

  private:
    VirtualClock& clock_;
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

// A run with the fakes attached; the KCS BMC present unless detached.
struct BmcRig {
    BmcRig() {
        ports.kcs = &kcs;
        run.bmcMachine.emplace(BmcPlatform{ports, bios, clock});
    }
    // Puts the mBMC on the SMBus instead of the KCS BMC.
    void useMbmc() {
        ports.kcs = nullptr;
        ports.smbus = &smbus;
        run.bmc.interfaceKind = InterfaceKind::Mbmc;
        run.transport.smbusBase = smbus.base;
        run.transport.smbusSlaveAddress = 0x84;
    }
    std::uint64_t elapsedSince(std::uint64_t start) const { return clock.now - start; }

    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    VirtualClock clock;
    FakePorts ports{clock};
    FakeBios bios;
    KcsDevice kcs;
    SmbusDevice smbus;
    StringSink out;
    RunContext run{ConsolePlatform{keyboard, dos, env, clock}, out};
};

} // namespace pellam::test
