#pragma once

#include "bmc/bmc_timing.h"
#include "core/run_context.h"
#include "core/transport_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pellam {

// The base every transport object is built with; with the channel offset of
// 2 the KCS registers are data 0CA2h and command/status 0CA3h.
inline constexpr std::uint16_t kKcsBase = 0xCA0;

// KCS status register bits.
namespace kcs {
inline constexpr std::uint8_t kObf = 0x01;    // output buffer full
inline constexpr std::uint8_t kIbf = 0x02;    // input buffer full
inline constexpr std::uint8_t kSmsAtn = 0x04; // a message is waiting
inline constexpr std::uint8_t kStateMask = 0xC0;
inline constexpr std::uint8_t kIdleState = 0x00;
inline constexpr std::uint8_t kReadState = 0x40;
inline constexpr std::uint8_t kWriteState = 0x80;
} // namespace kcs

// Outcome of one KCS exchange: 0, or a phase code (1 wrong state, 2 time-out,
// 8 overflow) plus 100h for the write phase or 200h for the read phase.
using ExchangeStatus = std::uint16_t;
inline constexpr ExchangeStatus kWritePhase = 0x100;
inline constexpr ExchangeStatus kReadPhase = 0x200;

// The program's code for an exchange status: success for 0; over KCS
// kBmcSendFailed for the write phase, kBmcResponseFailed for the read phase,
// kBmcResponseUnknown otherwise; over the SMBus the SMBus exchange's own code.
ErrorCode exchangeResult(InterfaceKind kind, ExchangeStatus status);

// Whether a KCS exchange waits 10 s between its write and read phases (a
// controller busy with a long operation, such as the repository erase).
enum class Settle : std::uint8_t { No, AfterWrite };

// The transport object: sends IPMI requests to the BMC over KCS or to the
// mBMC over the SMBus. It holds the machine's ports, the timing and its
// TransportState; the run makes one and passes it to everything that
// reaches the BMC. Its /TST trace goes to the run's output sink. The
// requests built from several exchanges (Master Write-Read, forwarding over
// the IPMB) are the command layer's (ipmi/).
class CProto {
  public:
    // The run must have its BMC machine attached.
    explicit CProto(RunContext& run, std::uint16_t base = kKcsBase);
    CProto(const CProto&) = delete;
    CProto& operator=(const CProto&) = delete;

    RunContext& run() { return run_; }
    TransportState& state() { return state_; }
    const TransportState& state() const { return state_; }

    // One request (NetFn/LUN, command, data; up to 64 bytes) and its response
    // (NetFn/LUN, command, completion code, data). 0, or a reported failure.
    ErrorCode sendRequest(std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
                          std::uint16_t& responseLength, Settle settle = Settle::No);

    // The raw exchanges sendRequest uses; they report nothing.
    ExchangeStatus kcsExchange(std::span<const std::uint8_t> request,
                               std::span<std::uint8_t> response, std::uint16_t& responseLength,
                               Settle settle = Settle::No);
    ErrorCode smbusExchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
                            std::uint16_t& responseLength);

    BmcTiming& timing() { return timing_; }
    // The KCS status register.
    std::uint8_t kcsStatus();
    // Writes trace text to the run's output and flushes it.
    void tracePrint(std::string_view text);

  private:
    ExchangeStatus portExchange(Settle settle);
    ExchangeStatus deviceExchange();
    std::uint8_t writePhase();
    std::uint8_t readPhase();
    ExchangeStatus exchangeOnce(Settle settle);
    bool recoverInterface();
    bool recoveredAfter(ExchangeStatus status);
    bool statusWait(std::uint32_t count, std::uint8_t mask, std::uint8_t value);
    void drainOutput();
    void traceExchange(std::span<const std::uint8_t> request, ExchangeStatus status);

    ErrorCode smbusBlockWrite(std::span<const std::uint8_t> request);
    ErrorCode smbusBlockRead(std::span<std::uint8_t> response, std::uint16_t& responseLength);
    std::uint8_t smbusPoll(std::uint32_t microsecondsBetween);
    void smbusReadFirst(std::span<std::uint8_t> response, std::uint16_t& count);

    RunContext& run_;
    std::uint16_t commandPort_;
    std::uint16_t statusPort_;
    std::uint16_t dataPort_;
    std::uint16_t byteCounter_ = 0;
    BmcPlatform machine_;
    BmcTiming timing_;
    TransportState state_;
    // A bridged answer the driver gave for a Send Message, kept for the Get
    // Message that collects it (the IPMB frame from its NetFn/LUN byte on).
    std::vector<std::uint8_t> deviceMessage_;
};

} // namespace pellam
