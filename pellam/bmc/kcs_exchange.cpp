#include "bmc/cproto.h"
#include "bmc/trace_mask.h"
#include "core/text_format.h"
#include "platform/kcs_error_exit.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace pellam {
namespace {

constexpr std::uint8_t kWriteStart = 0x61; // to the command port
constexpr std::uint8_t kWriteEnd = 0x62;   // to the command port, before the last byte
constexpr std::uint8_t kReadNext = 0x68;   // to the data port, acknowledges a byte read

// Status-wait counts, in cycles of 66 refresh-bit toggles (about 1 ms each).
constexpr std::uint32_t kInputWait = 608;
constexpr std::uint32_t kOutputWait = 9216;

// What the status port reads where nothing decodes it.
constexpr std::uint8_t kFloatingBus = 0xFF;

constexpr std::uint8_t kWrongState = 1;
constexpr std::uint8_t kTimeout = 2;
constexpr std::uint8_t kOverflow = 8;

// A KCS interface holds one byte for the host; a register that keeps
// reporting one after this many reads is not a KCS interface.
constexpr int kMaxDrainReads = 64;
// Response bytes a KCS exchange accepts.
constexpr std::uint16_t kMaxKcsResponse = 32;

constexpr std::uint32_t kSettleSteps = 100;
constexpr std::uint32_t kSettleStepMs = 100;
constexpr std::uint32_t kFailurePauseMs = 200;

} // namespace

CProto::CProto(RunContext& run, std::uint16_t base)
    : run_(run), commandPort_(static_cast<std::uint16_t>(base + 1)),
      statusPort_(static_cast<std::uint16_t>(base + 1)), dataPort_(base),
      machine_((assert(run.bmcMachine), *run.bmcMachine)), timing_(machine_) {}

std::uint8_t CProto::kcsStatus() {
    // Through the driver the interface is its business: idle, with a
    // bridged answer waiting when there is one.
    if (machine_.ipmi != nullptr)
        return deviceMessage_.empty() ? kcs::kIdleState : kcs::kSmsAtn;
    return machine_.ports.in8(static_cast<std::uint16_t>(statusPort_ + state_.channelOffset));
}

bool CProto::statusWait(std::uint32_t count, std::uint8_t mask, std::uint8_t value) {
    if (count == 0)
        return true;
    const std::uint64_t toggles = std::uint64_t{count} * kTogglesPerMillisecond;
    const TickEnd end = timing_.countToggles(kRefreshPort, kRefreshBit, toggles,
                                             BmcTiming::limitFor(std::uint64_t{count} * 1000),
                                             [&] { return (kcsStatus() & mask) == value; });
    return end == TickEnd::Condition;
}

void CProto::drainOutput() {
    const auto data = static_cast<std::uint16_t>(dataPort_ + state_.channelOffset);
    for (int i = 0; i < kMaxDrainReads && (kcsStatus() & kcs::kObf) != 0; ++i)
        machine_.ports.in8(data);
}

std::uint8_t CProto::writePhase() {
    const auto command = static_cast<std::uint16_t>(commandPort_ + state_.channelOffset);
    const auto data = static_cast<std::uint16_t>(dataPort_ + state_.channelOffset);
    byteCounter_ = 0;
    if (!statusWait(kInputWait, kcs::kIbf, 0))
        return kTimeout;
    drainOutput();
    machine_.ports.out8(command, kWriteStart);
    do {
        if (!statusWait(kInputWait, kcs::kIbf, 0))
            return kTimeout;
        drainOutput();
        if (byteCounter_ == state_.requestLength - 1) {
            machine_.ports.out8(command, kWriteEnd);
            if (!statusWait(kInputWait, kcs::kIbf, 0))
                return kTimeout;
            drainOutput();
        }
        if ((kcsStatus() & kcs::kStateMask) != kcs::kWriteState)
            return kWrongState;
        machine_.ports.out8(data, state_.request[byteCounter_++]);
    } while (byteCounter_ < state_.requestLength);
    // With the last byte the BMC has the request, and an interface may keep
    // IBF set until the answer is ready (QEMU's does): this wait is as long
    // as the wait for the answer, so a busy controller is not taken for a
    // dead one.
    if (!statusWait(kOutputWait, kcs::kIbf, 0))
        return kTimeout;
    return (kcsStatus() & kcs::kStateMask) == kcs::kReadState ? 0 : kWrongState;
}

std::uint8_t CProto::readPhase() {
    const auto data = static_cast<std::uint16_t>(dataPort_ + state_.channelOffset);
    state_.responseLength = 0;
    for (;;) {
        if (!statusWait(kOutputWait, kcs::kObf, kcs::kObf))
            return kTimeout;
        if ((kcsStatus() & kcs::kStateMask) != kcs::kReadState)
            return kWrongState;
        if (state_.responseLength == kMaxKcsResponse)
            return kOverflow;
        state_.response[state_.responseLength++] = machine_.ports.in8(data);
        machine_.ports.out8(data, kReadNext);
        if (!statusWait(kInputWait, kcs::kIbf, 0))
            return kTimeout;
        if ((kcsStatus() & kcs::kStateMask) == kcs::kIdleState) {
            machine_.ports.in8(data);
            return 0;
        }
    }
}

// One pass of the KCS error exit, its waits as long as the input wait. True
// when the interface is idle afterwards.
bool CProto::recoverInterface() {
    const auto wait = [this](std::uint8_t mask, std::uint8_t value) -> std::optional<std::uint8_t> {
        if (!statusWait(kInputWait, mask, value))
            return std::nullopt;
        return kcsStatus();
    };
    const auto data = static_cast<std::uint16_t>(dataPort_ + state_.channelOffset);
    const auto command = static_cast<std::uint16_t>(commandPort_ + state_.channelOffset);
    return platform::kcs::errorExit(machine_.ports, data, command, wait).end ==
           platform::kcs::ErrorExitEnd::Idle;
}

// After a failed exchange: the error exit, where it can help: not where
// nothing answers at all (FFh), nor when the interface is idle anyway.
bool CProto::recoveredAfter(ExchangeStatus status) {
    if (status == 0)
        return false;
    const std::uint8_t now = kcsStatus();
    if (now == kFloatingBus || (now & kcs::kStateMask) == kcs::kIdleState)
        return false;
    return recoverInterface();
}

ExchangeStatus CProto::exchangeOnce(Settle settle) {
    const std::uint8_t written = writePhase();
    if (written != 0)
        return kWritePhase | written;
    if (settle == Settle::AfterWrite) {
        for (std::uint32_t i = 0; i < kSettleSteps; ++i)
            timing_.delay(kSettleStepMs);
    }
    const std::uint8_t read = readPhase();
    return read != 0 ? kReadPhase | read : 0;
}

ExchangeStatus CProto::kcsExchange(std::span<const std::uint8_t> request,
                                   std::span<std::uint8_t> response, std::uint16_t& responseLength,
                                   Settle settle) {
    state_.channelOffset = 2;
    state_.response.fill(0);
    state_.responseLength = 0;
    if (run().bmc.trace)
        tracePrint("\nSnd: " +
                   traceBytes(request, secretRequestBytes(request), TraceLayout::BlankAfter));
    ExchangeStatus status = kWritePhase | kWrongState;
    // Longer requests do not fit the request buffer: refused as a write failure.
    if (!request.empty() && request.size() <= state_.request.size()) {
        std::copy(request.begin(), request.end(), state_.request.begin());
        state_.requestLength = static_cast<std::uint16_t>(request.size());
        status = machine_.ipmi != nullptr ? deviceExchange() : portExchange(settle);
    }
    responseLength =
        static_cast<std::uint16_t>(std::min<std::size_t>(state_.responseLength, response.size()));
    std::copy_n(state_.response.begin(), responseLength, response.begin());
    traceExchange(request, status);
    if ((status & 0xFF) != 0)
        timing_.delay(kFailurePauseMs);
    return status;
}

ExchangeStatus CProto::portExchange(Settle settle) {
    // An interface left in the error state (by this run or an earlier
    // program) takes no request until the error exit has run.
    if (kcsStatus() != kFloatingBus &&
        (kcsStatus() & kcs::kStateMask) == platform::kcs::kErrorState)
        recoverInterface();
    ExchangeStatus status = exchangeOnce(settle);
    // After a failure the interface is brought back to idle. A write phase
    // that ended before the last byte never handed the request to the BMC,
    // so it is sent once more; otherwise the BMC may have acted on it and
    // the failure stands.
    const bool delivered = (status & 0xFF00) != kWritePhase || byteCounter_ >= state_.requestLength;
    if (recoveredAfter(status) && !delivered) {
        status = exchangeOnce(settle);
        recoveredAfter(status);
    }
    return status;
}

void CProto::traceExchange(std::span<const std::uint8_t> request, ExchangeStatus status) {
    if (!run().bmc.trace)
        return;
    const std::string failure =
        (status & 0xFF) != 0 ? formatText("\nResponse = %02X\n", status & 0xFF) : "";
    const std::span<const std::uint8_t> received(state_.response.data(), state_.responseLength);
    tracePrint(failure + "\nRec: " +
               traceBytes(received, secretResponseBytes(request, received.size()),
                          TraceLayout::BlankAfter) +
               failure);
}

void CProto::tracePrint(std::string_view text) {
    run().out.write(text);
    run().out.flush();
}

} // namespace pellam
