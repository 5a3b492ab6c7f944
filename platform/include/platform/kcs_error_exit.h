#pragma once

// The KCS system interface's error exit, shared by both programs' KCS
// drivers. Real interfaces (and QEMU's) stay in the error state after a
// failed exchange until a host runs this sequence; a new WRITE_START does not
// leave it.

#include "platform/ports.h"

#include <cstdint>
#include <optional>

namespace platform::kcs {

// Status register bits and states.
inline constexpr std::uint8_t kObf = 0x01;
inline constexpr std::uint8_t kIbf = 0x02;
inline constexpr std::uint8_t kStateMask = 0xC0;
inline constexpr std::uint8_t kIdleState = 0x00;
inline constexpr std::uint8_t kReadState = 0x40;
inline constexpr std::uint8_t kWriteState = 0x80;
inline constexpr std::uint8_t kErrorState = 0xC0;

// Control codes: GET_STATUS/ABORT to the command register, READ to the data
// register.
inline constexpr std::uint8_t kGetStatusAbort = 0x60;
inline constexpr std::uint8_t kReadByte = 0x68;

enum class ErrorExitEnd : std::uint8_t {
    Idle,       // the interface is idle again
    TimedOut,   // a wait ran out: the BMC does not take bytes
    WrongState, // the interface did not follow the sequence
};

struct ErrorExitResult {
    ErrorExitEnd end = ErrorExitEnd::TimedOut;
    std::uint8_t statusCode = 0; // the interface's error code, when it was read
};

// One pass of the error exit: GET_STATUS/ABORT, a 00h data byte, the status
// code read in the read state, READ, and the dummy byte of the idle state.
// `wait(mask, value)` waits until (status & mask) == value and returns the
// status it read then, or nullopt when the wait ran out.
template <class Wait>
ErrorExitResult errorExit(Ports& ports, std::uint16_t dataPort, std::uint16_t statusPort,
                          Wait wait) {
    const auto fail = [](ErrorExitEnd end) { return ErrorExitResult{end, 0}; };
    if (!wait(kIbf, 0))
        return fail(ErrorExitEnd::TimedOut);
    ports.out8(statusPort, kGetStatusAbort);
    std::optional<std::uint8_t> status = wait(kIbf, 0);
    if (!status)
        return fail(ErrorExitEnd::TimedOut);
    if ((*status & kObf) != 0)
        ports.in8(dataPort);
    ports.out8(dataPort, 0x00);
    status = wait(kIbf, 0);
    if (!status)
        return fail(ErrorExitEnd::TimedOut);
    if ((*status & kStateMask) != kReadState)
        return fail(ErrorExitEnd::WrongState);
    if (!wait(kObf, kObf))
        return fail(ErrorExitEnd::TimedOut);
    const std::uint8_t code = ports.in8(dataPort);
    ports.out8(dataPort, kReadByte);
    status = wait(kIbf, 0);
    if (!status)
        return fail(ErrorExitEnd::TimedOut);
    if ((*status & kStateMask) != kIdleState)
        return fail(ErrorExitEnd::WrongState);
    if (!wait(kObf, kObf))
        return fail(ErrorExitEnd::TimedOut);
    ports.in8(dataPort); // the idle state's dummy byte
    return {ErrorExitEnd::Idle, code};
}

} // namespace platform::kcs
