#pragma once

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/ports.h"

#include <array>
#include <cstdint>

namespace pellam {

// The machine services the BMC transport drives: I/O ports (KCS, SMBus host
// controller, PC timer), the PCI BIOS and the clock.
struct BmcPlatform {
    platform::Ports& ports;
    platform::Bios& bios;
    platform::Clock& clock;
};

// How the SMBus exchange addresses the mBMC: a normal request and response,
// or one of the two firmware-transfer-mode commands (no response read).
enum class SmbusCommandMode : std::uint32_t {
    Request = 0,
    EnterTransfer = 1,
    ExitTransfer = 2,
};

inline constexpr std::size_t kMessageBufferSize = 64;
inline constexpr std::size_t kBridgedBufferSize = 30;

// The transport's state for the whole run, shared by every CProto object so
// that all of them drive the same hardware the same way.
struct TransportState {
    std::uint8_t channelOffset = 2; // added to the CProto port numbers
    std::array<std::uint8_t, kMessageBufferSize> request{};
    std::uint16_t requestLength = 0;
    std::array<std::uint8_t, kMessageBufferSize> response{};
    std::uint16_t responseLength = 0;
    std::uint16_t smbusBase = 0;         // SMBus host controller I/O base, 0 = not found
    std::uint16_t smbusSlaveAddress = 0; // mBMC write address (84h once detected)
    SmbusCommandMode smbusCommandMode = SmbusCommandMode::Request;
    std::uint8_t bridgeSequence = 0; // of the last forwarded request
    std::array<std::uint8_t, kBridgedBufferSize> bridgedResponse{};
    std::uint8_t bridgedCompletionCode = 0;
    // Set by FRU device access when one of its transfers failed; checked at
    // the end of every forwarded request.
    std::uint16_t errorLatch = 0;
};

} // namespace pellam
