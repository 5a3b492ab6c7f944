#pragma once

#include "platform/ports.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// How the programs reach the BMC on the real machine: through the kernel's
// IPMI device when it owns the interface, else through the I/O ports.
// BMC_TRANSPORT forces a choice: "kcs" or "smbus" (the ports, whatever the
// kernel holds) or "dev" (the device, which must exist).
namespace hw {

enum class Transport : std::uint8_t { Ports, Device };

struct TransportPlan {
    Transport transport = Transport::Ports;
    std::string deviceNode; // Transport::Device
    // Transport::Ports while the kernel's SMBus driver is bound to the
    // controller: its I/O range stays untouched.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> smbusRange; // first, last port
};

// Decides from `setting` (BMC_TRANSPORT) and what the kernel holds, looked
// up under `root` ("" for the machine itself: /dev and /sys). None with one
// line in `error` when the choice is refused.
std::optional<TransportPlan> planTransport(const std::optional<std::string>& setting,
                                           const std::string& root, std::string& error);

// Ports whose accesses to one range are refused: reads give FFh (as from no
// device), writes are dropped, and the first refusal calls `refused` once.
class GuardedPorts final : public platform::Ports {
  public:
    GuardedPorts(platform::Ports& inner, std::uint16_t first, std::uint16_t last,
                 std::function<void()> refused)
        : inner_(inner), first_(first), last_(last), refused_(std::move(refused)) {}

    std::uint8_t in8(std::uint16_t port) override {
        return guarded(port) ? 0xFF : inner_.in8(port);
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        if (!guarded(port))
            inner_.out8(port, value);
    }
    std::uint32_t in32(std::uint16_t port) override {
        return guarded(port) ? 0xFFFFFFFF : inner_.in32(port);
    }
    void out32(std::uint16_t port, std::uint32_t value) override {
        if (!guarded(port))
            inner_.out32(port, value);
    }

  private:
    bool guarded(std::uint16_t port) {
        if (port < first_ || port > last_)
            return false;
        if (refused_) {
            refused_();
            refused_ = nullptr;
        }
        return true;
    }

    platform::Ports& inner_;
    std::uint16_t first_;
    std::uint16_t last_;
    std::function<void()> refused_;
};

} // namespace hw
