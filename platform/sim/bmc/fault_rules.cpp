/*
 * Decides how the machine file's fault rules alter a BMC exchange. replyUnderRules takes the first
 * live rule matching the request, runs the real request only when no rule matched or the rule's
 * kind still needs the normal reply, then lets faultReply reshape the result. A rule may match the
 * request itself or the inner request a Send Message carries to one satellite address. Taking a
 * rule consumes its skip or times count, and `counted` tells the caller that the shared rule
 * vector changed.
 */
#include "sim/bmc/fault_rules.h"

#include <algorithm>

namespace sim::bmc {

namespace {

// Write-start faults are taken only through takeWriteStartRule, never by matching a request.
bool isWriteStartFault(FaultKind kind) {
    return kind == FaultKind::StaleByte || kind == FaultKind::ErrorOnWriteStart;
}

// These four kinds and the write-start faults never match a BMC request.
bool isBmcFault(FaultKind kind) {
    switch (kind) {
    case FaultKind::PciBiosFail:
    case FaultKind::NoSmbiosAnchor:
    case FaultKind::NoPnp:
    case FaultKind::PnpFail:
        return false;
    default:
        return !isWriteStartFault(kind);
    }
}

constexpr std::uint8_t kAppNetFn = 0x06;
constexpr std::uint8_t kSendMessage = 0x34;
constexpr std::uint8_t kOlderSendMessage = 0x50;
// rsSA, NetFn/LUN, checksum, rqSA, seq/LUN, command ... checksum.
constexpr std::size_t kFrameOverhead = 7;

// The request a Send Message carries to the controller at `address`, as a
// request of its own (NetFn/LUN, command, data); empty when it is none.
Bytes bridgedRequest(std::span<const std::uint8_t> request, std::uint8_t address) {
    // Byte 0 is NetFn/LUN; for both 34h and 50h byte 2 is the channel, so the IPMB frame begins at
    // index 3.
    const bool sendMessage = request.size() >= 3 && request[0] >> 2 == kAppNetFn &&
                             (request[1] == kSendMessage || request[1] == kOlderSendMessage);
    if (!sendMessage)
        return {};
    const auto frame = request.subspan(3); // after the channel byte
    if (frame.size() < kFrameOverhead || frame[0] != address)
        return {};
    // Rebuilt as NetFn/LUN (frame[1]), command (frame[5]), then the data between header and
    // trailing checksum; a 9-byte frame yields the two data bytes at indices 6 and 7.
    Bytes inner{frame[1], frame[5]};
    inner.insert(inner.end(), frame.begin() + 6, frame.end() - 1);
    return inner;
}

bool matchesRequest(const FaultRule& rule, std::span<const std::uint8_t> request) {
    // A request too short for NetFn and command matches only a rule naming neither and no data
    // prefix.
    if (request.size() < 2)
        return !rule.netfn && !rule.cmd && rule.dataPrefix.empty();
    if (rule.netfn && *rule.netfn != request[0] >> 2)
        return false;
    if (rule.cmd && *rule.cmd != request[1])
        return false;
    // The prefix must lead the request data; an empty prefix matches any data.
    const auto data = request.subspan(2);
    return rule.dataPrefix.size() <= data.size() &&
           std::equal(rule.dataPrefix.begin(), rule.dataPrefix.end(), data.begin());
}

bool matches(const FaultRule& rule, std::span<const std::uint8_t> request) {
    if (!rule.bridged)
        return matchesRequest(rule, request);
    const Bytes inner = bridgedRequest(request, *rule.bridged);
    // A bridged rule never matches a request sent straight to the BMC, nor a Send Message
    // addressed to another controller.
    return !inner.empty() && matchesRequest(rule, inner);
}

RegisterFault registerFault(FaultKind kind) {
    switch (kind) {
    case FaultKind::IbfStuck:
        return RegisterFault::IbfStuck;
    case FaultKind::ErrorState:
        return RegisterFault::ErrorState;
    case FaultKind::SmbusDeviceError:
        return RegisterFault::SmbusDeviceError;
    case FaultKind::SmbusBusError:
        return RegisterFault::SmbusBusError;
    case FaultKind::NoReadState:
        return RegisterFault::NoReadState;
    case FaultKind::ObfStuck:
        return RegisterFault::ObfStuck;
    case FaultKind::ErrorOnRead:
        return RegisterFault::ErrorOnRead;
    case FaultKind::IbfBusy:
        return RegisterFault::IbfBusy;
    default:
        return RegisterFault::None;
    }
}

// The first live rule that `applies` decides: it lets the event pass while
// its skip count lasts, otherwise it acts and its times count goes down.
template <class Applies>
FaultMatch takeFirst(std::vector<FaultRule>& rules, Applies applies) {
    for (FaultRule& rule : rules) {
        // A rule whose times count reached zero is spent; a rule without a times count never runs
        // out.
        if ((rule.times && *rule.times == 0) || !applies(rule))
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            // A skipped pass changes the rule, so it is counted, but no rule is returned and the
            // request runs normally.
            return {nullptr, true};
        }
        if (rule.times)
            --*rule.times;
        // Counted only when a times count was decremented; a rule without one is left unchanged.
        return {&rule, rule.times.has_value()};
    }
    return {};
}

} // namespace

FaultMatch takeFaultRule(std::vector<FaultRule>& rules, std::span<const std::uint8_t> request) {
    return takeFirst(rules, [request](const FaultRule& rule) {
        return isBmcFault(rule.kind) && matches(rule, request);
    });
}

FaultMatch takeWriteStartRule(std::vector<FaultRule>& rules) {
    return takeFirst(rules, [](const FaultRule& rule) { return isWriteStartFault(rule.kind); });
}

bool faultRunsRequest(FaultKind kind) {
    switch (kind) {
    case FaultKind::ShortReply:
    case FaultKind::LongReply:
    case FaultKind::WrongCommand:
    case FaultKind::ObfStuck:
    case FaultKind::ErrorOnRead:
    case FaultKind::IbfBusy:
        return true;
    default:
        return false;
    }
}

BmcReply replyUnderRules(std::vector<FaultRule>& rules, std::span<const std::uint8_t> request,
                         const std::function<Bytes()>& execute, bool& counted) {
    const FaultMatch match = takeFaultRule(rules, request);
    counted = match.counted;
    BmcReply reply;
    // Kinds that reshape or flag a real reply need execute; the others replace it, so the request
    // never reaches the handlers and changes no BMC state.
    if (!match.rule || faultRunsRequest(match.rule->kind))
        reply.bytes = execute();
    if (match.rule)
        reply = faultReply(*match.rule, request, std::move(reply));
    return reply;
}

BmcReply faultReply(const FaultRule& rule, std::span<const std::uint8_t> request, BmcReply normal) {
    BmcReply reply;
    switch (rule.kind) {
    case FaultKind::CompletionCode:
        // Adding 4 to the request's first byte raises the NetFn by one and keeps the LUN, e.g. 18h
        // becomes 1Ch; an empty request gives 04h.
        reply.bytes = {static_cast<std::uint8_t>(request.empty() ? 0x04 : request[0] + 4),
                       static_cast<std::uint8_t>(request.size() < 2 ? 0 : request[1]), rule.cc};
        return reply;
    case FaultKind::ShortReply:
        // Cuts the reply to at most `length` bytes; a shorter reply stays whole.
        normal.bytes.resize(std::min<std::size_t>(normal.bytes.size(), rule.length));
        return normal;
    case FaultKind::LongReply:
        normal.bytes.resize(normal.bytes.size() + rule.length, 0x00);
        return normal;
    case FaultKind::Answer:
        reply.bytes = {static_cast<std::uint8_t>(request.empty() ? 0x04 : request[0] + 4),
                       static_cast<std::uint8_t>(request.size() < 2 ? 0 : request[1]), 0x00};
        reply.bytes.insert(reply.bytes.end(), rule.answer.begin(), rule.answer.end());
        return reply;
    case FaultKind::WrongCommand:
        // Raising the command byte makes the reply name a command other than the one sent.
        if (normal.bytes.size() >= 2)
            ++normal.bytes[1];
        return normal;
    case FaultKind::ObfStuck:
    case FaultKind::ErrorOnRead:
    case FaultKind::IbfBusy:
        // Answered as usual; the interface device acts out the fault.
        normal.fault = registerFault(rule.kind);
        // For IbfBusy the rule's length field is reused as the hold time in microseconds.
        normal.holdMicros = rule.kind == FaultKind::IbfBusy ? rule.length : 0;
        return normal;
    default:
        // NoAnswer and the register-level faults: the request is never
        // carried out and nothing is answered; the interface device acts out
        // the register fault.
        reply.answered = false;
        reply.fault = registerFault(rule.kind);
        return reply;
    }
}

} // namespace sim::bmc
