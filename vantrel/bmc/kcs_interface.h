#pragma once

#include "bmc/bmc_message.h"
#include "platform/clock.h"
#include "platform/kcs_error_exit.h"
#include "platform/ports.h"

#include <array>
#include <cstdint>
#include <span>

namespace vantrel {

inline constexpr std::uint16_t kKcsDataPort = 0xCA2;
inline constexpr std::uint16_t kKcsStatusPort = kKcsDataPort + 1; // status in, command out

// Longest response the KCS read stores: NetFn/LUN, command, completion code
// and data.
inline constexpr std::size_t kKcsBufferSize = 64;

struct KcsReadResult {
    BmcResult result = BmcResult::Ok;
    std::size_t count = 0;
};

// The host side of the IPMI KCS system interface: byte-level write and read
// of one message with the error exit, every wait bounded on the clock.
class KcsInterface {
  public:
    static constexpr std::uint64_t kWaitMillis = 10000;
    static constexpr int kRecoveryAttempts = 5;

    KcsInterface(platform::Ports& ports, platform::Clock& clock) : ports_(ports), clock_(clock) {}

    // True when either KCS port reads anything but FFh (nothing decodes it).
    bool present();
    // Sends one message (at least NetFn/LUN and command).
    BmcResult write(std::span<const std::uint8_t> message);
    // Receives one message into `buffer`.
    KcsReadResult read(std::array<std::uint8_t, kKcsBufferSize>& buffer);
    // The error exit until the interface is idle again.
    BmcResult recover();
    // True when the status register shows the error state.
    bool inErrorState();
    // True when the error exit can help after a failure: the interface is
    // there, takes bytes (IBF clear) and is not idle.
    bool needsErrorExit();

  private:
    struct Wait {
        bool ok;
        std::uint8_t status;
    };
    Wait waitFor(std::uint8_t mask, std::uint8_t value);
    Wait waitIbfClear() { return waitFor(platform::kcs::kIbf, 0); }
    Wait waitObfSet() { return waitFor(platform::kcs::kObf, platform::kcs::kObf); }
    void drainObf(std::uint8_t status);
    std::uint8_t status() { return ports_.in8(kKcsStatusPort); }
    BmcResult writeControl(std::uint16_t port, std::uint8_t value);
    bool recoverOnce(BmcResult& failure);

    platform::Ports& ports_;
    platform::Clock& clock_;
};

} // namespace vantrel
