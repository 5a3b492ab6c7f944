#pragma once

#include "bmc/bmc_message.h"
#include "platform/clock.h"
#include "platform/ports.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vantrel {

// Longest response the block read stores and the most bytes it takes from
// the controller's byte count.
inline constexpr std::size_t kSmbusBufferSize = 64;
inline constexpr std::size_t kSmbusMaxBlock = 35;

struct SmbusReadResult {
    BmcResult result = BmcResult::Ok;
    std::size_t count = 0;
};

// PCI scan of bus 0 for the chipset's SMBus host controller. The first
// function on the list decides: a refused south bridge ends the search
// without a controller. Returns the controller's I/O base.
std::optional<std::uint16_t> findSmbusController(platform::Ports& ports);

// Block write and block read to the mini-BMC (slave 84h/85h) through an
// ICH-style SMBus host controller, one byte at a time.
class SmbusInterface {
  public:
    // A status wait that sees none of its bits within this time counts as a
    // failed status, so that the attempt fails and is retried.
    static constexpr std::uint64_t kStatusWaitMillis = 1000;
    static constexpr std::uint32_t kPollCycles = 10;
    static constexpr int kAttempts = 10;

    SmbusInterface(platform::Ports& ports, platform::Clock& clock, std::uint16_t base)
        : ports_(ports), clock_(clock), base_(base) {}

    BmcResult blockWrite(std::span<const std::uint8_t> message);
    SmbusReadResult blockRead(std::array<std::uint8_t, kSmbusBufferSize>& buffer);

  private:
    struct Wait {
        bool ok;
        std::uint8_t status;
    };
    Wait waitStatus();
    void out(std::uint16_t offset, std::uint8_t value) { ports_.out8(base_ + offset, value); }
    std::uint8_t in(std::uint16_t offset) { return ports_.in8(base_ + offset); }

    platform::Ports& ports_;
    platform::Clock& clock_;
    std::uint16_t base_;
};

} // namespace vantrel
