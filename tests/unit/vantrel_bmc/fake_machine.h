#pragma once

#include "platform/clock.h"
#include "platform/ports.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

namespace vantrel::test {

// Virtual time in microseconds. Every read of the clock and every port
// access costs one microsecond, so busy waits end and time-outs are exact.
class FakeClock final : public platform::Clock {
  public:
    std::uint64_t millis() override { return tick() / 1000; }
    std::uint64_t micros() override { return tick(); }
    void delay(std::uint32_t milliseconds) override { now_ += std::uint64_t{milliseconds} * 1000; }
    void pauseMicros(std::uint32_t micros) override { now_ += micros; }
    std::uint32_t secondsSinceMidnight() override {
        return static_cast<std::uint32_t>(now_ / 1000000);
    }
    std::tm localTime() override { return std::tm{}; }
    bool timerBitsKeepTime() const override { return timerBitsKeep; }

    std::uint64_t tick() { return ++now_; }
    bool timerBitsKeep = true; // false: a real machine, waits measured on this clock
    std::uint64_t now() const { return now_; }

  private:
    std::uint64_t now_ = 0;
};

// A register device on a range of I/O ports.
struct PortDevice {
    std::uint16_t first;
    std::uint16_t last;
    std::function<std::uint8_t(std::uint16_t)> in;
    std::function<void(std::uint16_t, std::uint8_t)> out;
};

// PCI configuration space of bus 0 behind mechanism 1.
class FakePci {
  public:
    struct Function {
        std::uint32_t id;    // device ID << 16 | vendor ID
        std::uint32_t bar20; // configuration register 20h
    };
    void add(unsigned device, unsigned function, Function f) {
        functions_[device << 11 | function << 8] = f;
    }
    void setAddress(std::uint32_t address) { address_ = address; }
    std::uint32_t read() {
        ++reads_;
        const bool enabled = (address_ & 0x80000000u) != 0;
        const bool bus0 = ((address_ >> 16) & 0xFF) == 0;
        const auto it = functions_.find(address_ & 0xFF00);
        if (!enabled || !bus0 || it == functions_.end())
            return 0xFFFFFFFF;
        const std::uint32_t reg = address_ & 0xFC;
        return reg == 0 ? it->second.id : reg == 0x20 ? it->second.bar20 : 0;
    }
    int reads() const { return reads_; }

  private:
    std::map<std::uint32_t, Function> functions_;
    std::uint32_t address_ = 0;
    int reads_ = 0;
};

// The I/O space: PCI configuration ports, port 61h with the refresh bit
// toggling every 15 us of virtual time, and the devices added to it. An
// unclaimed port reads FFh.
class FakePorts final : public platform::Ports {
  public:
    explicit FakePorts(FakeClock& clock) : clock_(clock) {}

    void attach(PortDevice device) { devices_.push_back(std::move(device)); }
    FakePci& pci() { return pci_; }
    int refreshReads = 0;

    std::uint8_t in8(std::uint16_t port) override {
        const std::uint64_t now = clock_.tick();
        if (port == 0x61)
            ++refreshReads;
        if (port == 0x61)
            return static_cast<std::uint8_t>(0x20 | ((now / 15) & 1) << 4);
        for (auto& d : devices_)
            if (port >= d.first && port <= d.last)
                return d.in(port);
        return 0xFF;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        clock_.tick();
        for (auto& d : devices_)
            if (port >= d.first && port <= d.last)
                d.out(port, value);
    }
    std::uint32_t in32(std::uint16_t port) override {
        clock_.tick();
        return port == 0xCFC ? pci_.read() : 0xFFFFFFFF;
    }
    void out32(std::uint16_t port, std::uint32_t value) override {
        clock_.tick();
        if (port == 0xCF8)
            pci_.setAddress(value);
    }

  private:
    FakeClock& clock_;
    FakePci pci_;
    std::vector<PortDevice> devices_;
};

} // namespace vantrel::test
