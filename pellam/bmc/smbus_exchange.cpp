/*
 * Drives an SMBus host controller through its I/O ports to exchange block messages with the mBMC.
 * smbusExchange clears the stored response and block-writes the request under the host command
 * chosen by state_.smbusCommandMode. Only in Request mode does it then block-read the reply into
 * state_.response and copy what fits into the caller's buffer. Both transfers wait on the host
 * status register through smbusPoll, retry while an error bit is set, and pause a settle time
 * after the bus work.
 */
#include "bmc/cproto.h"

#include <algorithm>

namespace pellam {
namespace {

// SMBus host controller registers, offsets from its I/O base.
constexpr std::uint16_t kHostStatus = 0;
constexpr std::uint16_t kHostControl = 2;
constexpr std::uint16_t kHostCommand = 3;
constexpr std::uint16_t kSlaveAddress = 4;
constexpr std::uint16_t kData0 = 5; // block byte count
constexpr std::uint16_t kBlockData = 7;

// Host status bits: byte done, failed, bus error, device error, interrupt.
constexpr std::uint8_t kByteDone = 0x80;
// The five status bits listed above together; the code writes status masked by this value back to
// the host status register before and after each step.
constexpr std::uint8_t kAnyStatus = 0x9E;
// Three of the five bits in kAnyStatus, leaving out byte done (80h) and 02h; any of them makes the
// attempt a failure.
constexpr std::uint8_t kErrorBits = 0x1C;
// Host control values.
constexpr std::uint8_t kBlockProtocol = 0x14;
// kBlockProtocol with 40h added; writing it starts the transfer set up by the registers before it.
constexpr std::uint8_t kBlockStart = 0x54;
// ORed into the block protocol just before the final byte of a block read.
constexpr std::uint8_t kLastByte = 0x20;

// mBMC host commands: the request by command mode, then the response read.
constexpr std::uint8_t kRequestCommands[] = {0x02, 0x30, 0x33};
// Host command written for every response read, whatever the request's command mode.
constexpr std::uint8_t kResponseCommand = 0x03;

// Retries per block transfer, counting the first try.
constexpr int kAttempts = 50;
// A poll gives up after 500 reads, so a write byte waits at most about 500 × 1000 µs = 0.5 s and a
// read byte about 500 × 10 µs = 5 ms.
constexpr int kPolls = 500;
constexpr std::uint32_t kWritePollMicros = 1000;
constexpr std::uint32_t kReadPollMicros = 10;
// Pause before a write retry; a read retries right after its settle.
constexpr std::uint32_t kRetryPauseTicks = 300;
// Pause after each write and after each read attempt.
constexpr std::uint32_t kSettleTicks = 40;
// Most bytes one block read accepts.
constexpr std::uint8_t kMaxBlockRead = 35;

} // namespace

ErrorCode CProto::smbusExchange(std::span<const std::uint8_t> request,
                                std::span<std::uint8_t> response, std::uint16_t& responseLength) {
    responseLength = 0;
    state_.response.fill(0);
    state_.responseLength = 0;
    // With no SMBus base there is no controller to drive, so the call returns at once and touches
    // no port.
    if (state_.smbusBase == 0)
        return ErrorCode::kAlreadyReported;
    // The block byte count is one byte and the response buffer holds 64.
    if (request.empty() || request.size() > state_.request.size())
        return ErrorCode::kSmbusSendFailed;
    ErrorCode result = smbusBlockWrite(request);
    // In every mode but Request the exchange is a write only and the write's result is the whole
    // result.
    if (result != ErrorCode::kSuccess || state_.smbusCommandMode != SmbusCommandMode::Request)
        return result;
    std::uint16_t count = 0;
    result = smbusBlockRead(state_.response, count);
    state_.responseLength = count;
    // The full count stays in state_.responseLength while the caller gets at most its buffer size:
    // a 20-byte reply into a 16-byte buffer gives responseLength 16 and a stored length of 20.
    responseLength = static_cast<std::uint16_t>(std::min<std::size_t>(count, response.size()));
    std::copy_n(state_.response.begin(), responseLength, response.begin());
    return result;
}

// Returns the last status read; on timeout that status has none of the kAnyStatus bits set.
std::uint8_t CProto::smbusPoll(std::uint32_t microsecondsBetween) {
    std::uint8_t status = 0;
    for (int i = 0; i < kPolls; ++i) {
        status = machine_.ports.in8(static_cast<std::uint16_t>(state_.smbusBase + kHostStatus));
        if ((status & kAnyStatus) != 0)
            break;
        timing_.microsecondTicks(microsecondsBetween);
    }
    return status;
}

// Each attempt clears the status, loads protocol, address, host command, byte count and the first
// data byte, then starts; every further byte is sent only after the controller sets byte done for
// the one before.
ErrorCode CProto::smbusBlockWrite(std::span<const std::uint8_t> request) {
    platform::Ports& ports = machine_.ports;
    const std::uint16_t base = state_.smbusBase;
    const auto out = [&](std::uint16_t reg, std::uint8_t value) {
        ports.out8(static_cast<std::uint16_t>(base + reg), value);
    };
    const auto mode = static_cast<std::size_t>(state_.smbusCommandMode);
    // A mode past the end of kRequestCommands sends host command 0.
    const std::uint8_t hostCommand =
        mode < std::size(kRequestCommands) ? kRequestCommands[mode] : 0;
    std::uint8_t status = 0;
    int attempt = 1;
    for (;; ++attempt) {
        out(kHostStatus, kAnyStatus);
        out(kHostControl, kBlockProtocol);
        out(kSlaveAddress, static_cast<std::uint8_t>(state_.smbusSlaveAddress));
        out(kHostCommand, hostCommand);
        out(kData0, static_cast<std::uint8_t>(request.size()));
        out(kBlockData, request[0]);
        out(kHostControl, kBlockStart);
        // A one-byte request skips this loop and never polls, so the status checked below is the
        // one left from the previous attempt, 0 on the first.
        for (std::size_t i = 1; i < request.size(); ++i) {
            status = smbusPoll(kWritePollMicros);
            // Byte done missing means an error or a poll timeout, so the rest of the block is not
            // sent.
            if ((status & kByteDone) == 0)
                break;
            out(kBlockData, request[i]);
            out(kHostStatus, status & kAnyStatus);
        }
        out(kHostStatus, status & kAnyStatus);
        // Only an error bit causes a retry; kAttempts bounds the loop.
        if ((status & kErrorBits) == 0 || attempt == kAttempts)
            break;
        timing_.millisecondTicks(kRetryPauseTicks);
    }
    timing_.millisecondTicks(kSettleTicks);
    const bool failed = (status & kErrorBits) != 0 || attempt == kAttempts;
    return failed ? ErrorCode::kSmbusSendFailed : ErrorCode::kSuccess;
}

// The byte count comes from Data0 and is capped at kMaxBlockRead, so a reported count of 40 reads
// only 35 bytes.
void CProto::smbusReadFirst(std::span<std::uint8_t> response, std::uint16_t& count) {
    platform::Ports& ports = machine_.ports;
    const std::uint16_t base = state_.smbusBase;
    count = std::min(ports.in8(static_cast<std::uint16_t>(base + kData0)), kMaxBlockRead);
    response[0] = ports.in8(static_cast<std::uint16_t>(base + kBlockData));
}

ErrorCode CProto::smbusBlockRead(std::span<std::uint8_t> response, std::uint16_t& responseLength) {
    platform::Ports& ports = machine_.ports;
    const std::uint16_t base = state_.smbusBase;
    const auto out = [&](std::uint16_t reg, std::uint8_t value) {
        ports.out8(static_cast<std::uint16_t>(base + reg), value);
    };
    std::uint8_t status = 0;
    int attempt = 1;
    for (;; ++attempt) {
        // Cleared on every attempt so a retry does not carry over a count from a broken read.
        responseLength = 0;
        out(kHostStatus, kAnyStatus);
        out(kHostControl, kBlockProtocol);
        // The slave address with its low bit set, which selects a read on the SMBus.
        out(kSlaveAddress, static_cast<std::uint8_t>(state_.smbusSlaveAddress | 1));
        out(kHostCommand, kResponseCommand);
        ports.in8(static_cast<std::uint16_t>(base + kHostControl)); // resets the block index
        out(kHostControl, kBlockStart);
        // Waits for the first byte; its count and data are read only if no error bit came up.
        status = smbusPoll(kReadPollMicros);
        out(kHostStatus, status & kAnyStatus);
        if ((status & kErrorBits) == 0) {
            smbusReadFirst(response, responseLength);
            for (std::uint16_t i = 1; i < responseLength; ++i) {
                // The last-byte flag goes out before the final byte: for a count of 3 it is set
                // when i is 2.
                if (i == responseLength - 1)
                    out(kHostControl, kBlockProtocol | kLastByte);
                out(kHostStatus, status & kAnyStatus);
                status = smbusPoll(kReadPollMicros);
                if ((status & kErrorBits) != 0)
                    break;
                response[i] = ports.in8(static_cast<std::uint16_t>(base + kBlockData));
            }
        }
        out(kHostStatus, status & kAnyStatus);
        timing_.millisecondTicks(kSettleTicks);
        if ((status & kErrorBits) == 0 || attempt == kAttempts)
            break;
    }
    const bool failed = (status & kErrorBits) != 0 || attempt == kAttempts;
    return failed ? ErrorCode::kSmbusReadFailed : ErrorCode::kSuccess;
}

} // namespace pellam
