#pragma once

#include <array>
#include <cstdint>

// The fixed values that put the controllers into firmware transfer mode and
// out of it. The load utility sends the same bytes.
namespace sim::bmc {

// Data of the KCS enter request (NetFn Firmware, command 00h): "PELUP".
inline constexpr std::array<std::uint8_t, 5> kFirmwareSignature{'P', 'E', 'L', 'U', 'P'};

// The mBMC's SMBus host commands: 30h with the 4-byte key enters, 33h with
// the 3 exit bytes leaves. Key: "FWUP".
inline constexpr std::uint8_t kTransferEnterHostCommand = 0x30;
inline constexpr std::uint8_t kTransferExitHostCommand = 0x33;
inline constexpr std::array<std::uint8_t, 4> kMbmcTransferKey{0x46, 0x57, 0x55, 0x50};
inline constexpr std::array<std::uint8_t, 3> kMbmcTransferExit{0x31, 0x07, 0x00};

} // namespace sim::bmc
