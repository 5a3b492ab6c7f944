#include "bmc/kcs_interface.h"

#include "platform/poll_pacing.h"

#include <algorithm>

namespace vantrel {

namespace {

using platform::kcs::kIbf;
using platform::kcs::kObf;
using platform::kcs::kReadByte;
using platform::kcs::kStateMask;
constexpr std::uint8_t kStateIdle = platform::kcs::kIdleState;
constexpr std::uint8_t kStateRead = platform::kcs::kReadState;
constexpr std::uint8_t kStateWrite = platform::kcs::kWriteState;

constexpr std::uint8_t kWriteStart = 0x61;
constexpr std::uint8_t kWriteEnd = 0x62;

constexpr std::uint8_t stateOf(std::uint8_t status) {
    return status & kStateMask;
}

} // namespace

bool KcsInterface::present() {
    if (ports_.in8(kKcsStatusPort) != 0xFF)
        return true;
    return ports_.in8(kKcsDataPort) != 0xFF;
}

bool KcsInterface::inErrorState() {
    // FFh is a floating bus: no interface, not one in its error state.
    const std::uint8_t s = status();
    return s != 0xFF && (s & kStateMask) == platform::kcs::kErrorState;
}

bool KcsInterface::needsErrorExit() {
    const std::uint8_t s = status();
    return s != 0xFF && (s & kIbf) == 0 && (s & kStateMask) != kStateIdle;
}

// Quick reads first, then reads spaced by growing pauses (never past the
// deadline), so a slow BMC does not keep a core busy.
KcsInterface::Wait KcsInterface::waitFor(std::uint8_t mask, std::uint8_t value) {
    const std::uint64_t deadline = clock_.millis() + kWaitMillis;
    platform::PollPacing pacing;
    for (;;) {
        const std::uint8_t s = status();
        if ((s & mask) == value)
            return {true, s};
        if (clock_.millis() >= deadline)
            return {false, s};
        const std::uint32_t pause = pacing.nextPauseMicros();
        if (pause == 0)
            continue;
        const std::uint64_t now = clock_.micros();
        if (now < deadline * 1000)
            clock_.pauseMicros(
                static_cast<std::uint32_t>(std::min<std::uint64_t>(pause, deadline * 1000 - now)));
    }
}

void KcsInterface::drainObf(std::uint8_t s) {
    if ((s & kObf) != 0)
        ports_.in8(kKcsDataPort);
}

// One control or data byte of the write phase: the BMC must take it and stay
// in the write state.
BmcResult KcsInterface::writeControl(std::uint16_t port, std::uint8_t value) {
    ports_.out8(port, value);
    const Wait w = waitIbfClear();
    if (!w.ok)
        return BmcResult::KcsTimeout;
    if (stateOf(w.status) != kStateWrite)
        return BmcResult::KcsBadState;
    drainObf(w.status);
    return BmcResult::Ok;
}

BmcResult KcsInterface::write(std::span<const std::uint8_t> message) {
    const Wait ready = waitIbfClear();
    if (!ready.ok)
        return BmcResult::KcsBusy;
    drainObf(ready.status);
    BmcResult r = writeControl(kKcsStatusPort, kWriteStart);
    for (std::size_t i = 0; r == BmcResult::Ok && i + 1 < message.size(); ++i)
        r = writeControl(kKcsDataPort, message[i]);
    if (r == BmcResult::Ok)
        r = writeControl(kKcsStatusPort, kWriteEnd);
    if (r != BmcResult::Ok)
        return r;
    ports_.out8(kKcsDataPort, message.back());
    return BmcResult::Ok;
}

KcsReadResult KcsInterface::read(std::array<std::uint8_t, kKcsBufferSize>& buffer) {
    std::size_t count = 0;
    for (;;) {
        const Wait w = waitIbfClear();
        if (!w.ok)
            return {BmcResult::KcsTimeout, count};
        if (stateOf(w.status) == kStateRead) {
            // A byte beyond the full buffer: the response is too long. A
            // response of exactly the buffer's size still ends normally.
            if (count == buffer.size())
                return {BmcResult::KcsTooLong, count};
            if (!waitObfSet().ok)
                return {BmcResult::KcsTimeout, count};
            buffer[count++] = ports_.in8(kKcsDataPort);
            ports_.out8(kKcsDataPort, kReadByte);
            continue;
        }
        if (stateOf(w.status) != kStateIdle) {
            // The outcome of the recovery shows in the state read after it.
            recover();
            if (stateOf(status()) != kStateIdle)
                return {BmcResult::KcsBadState, count};
        }
        // Idle: the BMC ends the message with a dummy byte.
        if (!waitObfSet().ok)
            return {BmcResult::KcsTimeout, count};
        ports_.in8(kKcsDataPort);
        return {BmcResult::Ok, count};
    }
}

// One pass of the error exit. True when the interface is idle afterwards;
// a wait that runs out sets `failure` and ends the recovery.
bool KcsInterface::recoverOnce(BmcResult& failure) {
    const auto wait = [this](std::uint8_t mask, std::uint8_t value) {
        const Wait w = waitFor(mask, value);
        return w.ok ? std::optional<std::uint8_t>(w.status) : std::nullopt;
    };
    const platform::kcs::ErrorExitResult exit =
        platform::kcs::errorExit(ports_, kKcsDataPort, kKcsStatusPort, wait);
    failure = exit.end == platform::kcs::ErrorExitEnd::TimedOut ? BmcResult::KcsTimeout
                                                                : BmcResult::KcsBadState;
    return exit.end == platform::kcs::ErrorExitEnd::Idle;
}

BmcResult KcsInterface::recover() {
    for (int attempt = 0; attempt < kRecoveryAttempts; ++attempt) {
        BmcResult failure = BmcResult::Ok;
        if (recoverOnce(failure))
            return BmcResult::Ok;
        if (failure == BmcResult::KcsTimeout)
            return failure;
    }
    return BmcResult::KcsBadState;
}

} // namespace vantrel
