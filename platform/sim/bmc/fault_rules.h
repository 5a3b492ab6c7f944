#pragma once

#include "sim/bmc/bmc_reply.h"

#include <functional>
#include <span>
#include <vector>

namespace sim::bmc {

// The rule that acts on this request, or nullptr. Rules are tried in order;
// the first live rule (times not yet 0) that matches decides: while its
// `skip` count lasts the request passes untouched (nullptr), otherwise the
// rule acts and its `times` is counted down. Spent rules stay in the vector.
// Machine-level and WRITE_START kinds never match here.
struct FaultMatch {
    const FaultRule* rule = nullptr; // the rule that acts, if any
    bool counted = false;            // a skip or times count went down
};
FaultMatch takeFaultRule(std::vector<FaultRule>& rules, std::span<const std::uint8_t> request);

// The same for a KCS WRITE_START, before any request byte is known: only the
// WRITE_START kinds (StaleByte, ErrorOnWriteStart) are looked at, and each of
// them matches every request.
FaultMatch takeWriteStartRule(std::vector<FaultRule>& rules);

// Whether the request is still carried out under this rule (the reply is
// altered afterwards, or delivered with a register fault) or replaced
// altogether.
bool faultRunsRequest(FaultKind kind);

// The reply the BMC gives under the rule; `normal` is the reply it would have
// given (empty when the request was not carried out).
BmcReply faultReply(const FaultRule& rule, std::span<const std::uint8_t> request, BmcReply normal);

// A whole request under the rules: the first matching rule (takeFaultRule)
// decides whether `execute` runs (it gives the normal reply bytes) and what
// the reply becomes. `counted` is set when a rule's count went down.
BmcReply replyUnderRules(std::vector<FaultRule>& rules, std::span<const std::uint8_t> request,
                         const std::function<Bytes()>& execute, bool& counted);

} // namespace sim::bmc
