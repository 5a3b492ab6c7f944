#pragma once

// The special-access services on the real simulated machine, with every
// request the controller receives and every SMBus block write recorded.
// Tests change `state` and then call start().

#include "../support/sim_board.h"
#include "mbmc/mbmc_access.h"

#include <algorithm>
#include <string_view>

namespace pellam::test {

class MbmcRig : public SimBoard {
  public:
    using SimBoard::SimBoard;

    Bytes memory(std::size_t address, std::size_t count) const {
        const auto from = state.mbmc.memory.begin() + static_cast<std::ptrdiff_t>(address);
        return Bytes(from, from + static_cast<std::ptrdiff_t>(count));
    }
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
