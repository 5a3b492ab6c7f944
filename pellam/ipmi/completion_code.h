#pragma once

#include <cstdint>

namespace pellam::ipmi {

// The completion codes the program tells apart (IPMI generic codes and the
// device-specific ones it meets).
enum class CompletionCode : std::uint8_t {
    Success = 0x00,
    // Set User Password test: the password does not match.
    PasswordTestFailed = 0x80,
    NodeBusy = 0xC0,
    InvalidCommand = 0xC1,
    TimedOut = 0xC3,
    OutOfSpace = 0xC4,
    ReservationCancelled = 0xC5,
    RequestTruncated = 0xC6,
    InvalidLength = 0xC7,
    LengthExceeded = 0xC8,
    ParameterOutOfRange = 0xC9,
    CannotReturnBytes = 0xCA,
    NotPresent = 0xCB,
    InvalidField = 0xCC,
    Unspecified = 0xFF,
};

} // namespace pellam::ipmi
