#pragma once

#include <cstdint>

namespace pellam::sdr {

// NetFn Storage requests on the SDR repository (LUN 0).
inline constexpr std::uint8_t kNetFnStorage = 0x28;
inline constexpr std::uint8_t kReserveRepository = 0x22;
inline constexpr std::uint8_t kGetSdr = 0x23;
inline constexpr std::uint8_t kPartialAddSdr = 0x25;
inline constexpr std::uint8_t kClearRepository = 0x27;
inline constexpr std::uint8_t kEnterUpdateMode = 0x2A;
inline constexpr std::uint8_t kExitUpdateMode = 0x2B;

// Response layout: NetFn/LUN, command, completion code, then the data.
inline constexpr std::size_t kResponseHeader = 3;
inline constexpr std::uint8_t kReservationCancelled = 0xC5;
inline constexpr std::uint16_t kLastRecordId = 0xFFFF;

} // namespace pellam::sdr
