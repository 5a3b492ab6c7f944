#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantrel {

// Most data bytes a request or a response record carries.
inline constexpr std::size_t kBmcMaxData = 64;

// Slave address of the BMC itself; every viewer request goes there.
inline constexpr std::uint8_t kBmcSlaveAddress = 0x20;

struct BmcRequest {
    std::uint8_t responderAddress = kBmcSlaveAddress;
    std::uint8_t netFn = 0;
    std::uint8_t lun = 0;
    std::uint8_t command = 0;
    std::array<std::uint8_t, kBmcMaxData> data{};
    std::uint32_t dataLength = 0;
};

// The completion code is kept apart from the data and not counted in
// dataLength; a nonzero completion code is not a transport failure.
struct BmcResponse {
    std::uint8_t responderAddress = kBmcSlaveAddress;
    std::uint8_t netFn = 0;
    std::uint8_t lun = 0;
    std::uint8_t command = 0;
    std::array<std::uint8_t, kBmcMaxData> data{};
    std::uint32_t dataLength = 0;
    std::uint8_t completionCode = 0;
};

// Results of bmcOpen and bmcExchange; the values are the viewer's own
// result codes.
enum class BmcResult : std::int32_t {
    Ok = 0,
    KcsBusy = 1,        // IBF stayed set for 10 s before a write
    KcsTimeout = 2,     // a KCS wait ran out (10 s)
    KcsBadState = 3,    // unexpected KCS state, or error recovery failed
    KcsTooLong = 4,     // response longer than the 64-byte buffer
    KcsTooShort = 255,  // response shorter than NetFn/LUN, command, completion code
    SmbusFailed = -1,   // device, bus or status error after all attempts
    NoInterface = -400, // no system interface open
    CommandMismatch = -505,
};

// Interface state of the transport. 3 and 4 are driven like the SMBus; 0
// and 5 and above refuse every exchange.
inline constexpr std::uint8_t kInterfaceNone = 0;
inline constexpr std::uint8_t kInterfaceKcs = 1;
inline constexpr std::uint8_t kInterfaceSmbus = 2;
inline constexpr std::uint8_t kInterfaceLastSmbus = 4;

// IPMI version as Get Device ID reported it.
inline constexpr std::uint8_t kIpmiVersionUnknown = 0;
inline constexpr std::uint8_t kIpmiVersion15 = 1;
inline constexpr std::uint8_t kIpmiVersion20 = 2;

} // namespace vantrel
