/*
 * Builds a fault rule from add-fault's KEY=VALUE arguments and formats rules back for show.
 * applyKey matches each argument against kFaultKeys, whose setter parses the value into one
 * FaultRule field, and rejects unknown or repeated keys. runAddFault finishes every check,
 * including the kind-dependent length limit, before it opens the machine file and appends the rule
 * at the end of the fault list. faultText writes the non-default fields under the same key names,
 * and showFaults prints the rules numbered from 1.
 */
#include "bmcsim.h"
#include "sim/machine/hex.h"
#include "sim/machine/machine_file.h"
#include "sim/machine/machine_json.h"

#include <iostream>
#include <set>

namespace bmcsim {
namespace {

using sim::FaultRule;

bool setKind(FaultRule& rule, const std::string& value) {
    // An unknown name leaves rule.kind unchanged and returns false.
    auto kind = sim::faultKindFromName(value);
    if (kind) {
        rule.kind = *kind;
    }
    return kind.has_value();
}

bool setHexByte(std::uint8_t max, const std::string& value, std::uint8_t& out) {
    std::uint32_t number = 0;
    // Two hex digits allow at most FFh, and max can narrow that further: netfn's max is 3Fh, so
    // "40" is refused.
    if (!sim::parseHexNumber(value, 2, number) || number > max) {
        return false;
    }
    out = static_cast<std::uint8_t>(number);
    return true;
}

bool setCount(const std::string& value, std::uint32_t& out) {
    // Nine decimal digits give at most 999999999, which fits in 32 bits, so std::stoul neither
    // throws nor gets truncated.
    if (value.empty() || value.size() > 9 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = static_cast<std::uint32_t>(std::stoul(value));
    return true;
}

struct FaultKey {
    std::string_view name;
    std::string_view expected;
    bool (*set)(FaultRule& rule, const std::string& value);
};

// The keys of add-fault; numbers of bytes are hex, counts decimal.
const FaultKey kFaultKeys[] = {
    {"kind",
     "cc, short, long, wrong-command, no-answer, ibf-stuck, error-state, obf-stuck, "
     "no-read-state, error-on-read, ibf-busy, stale-byte, error-on-write-start, "
     "smbus-device-error, smbus-bus-error, pci-bios-fail, no-smbios-anchor, no-pnp, pnp-fail "
     "or answer",
     setKind},
    {"netfn", "a hex NetFn up to 3F",
     [](FaultRule& r, const std::string& v) {
         std::uint8_t n = 0;
         // The comma expression stores into the optional field only after the parse succeeds, so a
         // bad value leaves the field empty.
         return setHexByte(0x3F, v, n) && (r.netfn = n, true);
     }},
    {"cmd", "a hex command byte",
     [](FaultRule& r, const std::string& v) {
         std::uint8_t n = 0;
         return setHexByte(0xFF, v, n) && (r.cmd = n, true);
     }},
    {"data", "hex bytes",
     [](FaultRule& r, const std::string& v) { return sim::parseHex(v, r.dataPrefix); }},
    {"bridged", "a hex IPMB address",
     [](FaultRule& r, const std::string& v) {
         std::uint8_t n = 0;
         return setHexByte(0xFF, v, n) && (r.bridged = n, true);
     }},
    {"skip", "a decimal count",
     [](FaultRule& r, const std::string& v) { return setCount(v, r.skip); }},
    {"times", "a decimal count",
     [](FaultRule& r, const std::string& v) {
         std::uint32_t n = 0;
         return setCount(v, n) && (r.times = n, true);
     }},
    {"cc", "a hex completion code",
     [](FaultRule& r, const std::string& v) { return setHexByte(0xFF, v, r.cc); }},
    {"answer_data", "hex bytes",
     [](FaultRule& r, const std::string& v) { return sim::parseHex(v, r.answer); }},
    // Checked against the kind's limit once every key is in.
    {"length", "a decimal count (bytes, microseconds for ibf-busy)",
     [](FaultRule& r, const std::string& v) { return setCount(v, r.length); }},
};

bool applyKey(FaultRule& rule, const std::string& arg, std::set<std::string>& seen,
              std::string& error) {
    // The split is at the first '=', so a value may itself contain '='.
    std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
        error = "\"" + arg + "\" is not KEY=VALUE";
        return false;
    }
    std::string key = arg.substr(0, equals);
    std::string value = arg.substr(equals + 1);
    for (const auto& k : kFaultKeys) {
        if (k.name != key) {
            continue;
        }
        // Repeats are tracked only for known keys, so a repeated unknown key is reported as
        // unknown.
        if (!seen.insert(key).second) {
            error = "fault key \"" + key + "\" given twice";
            return false;
        }
        if (!k.set(rule, value)) {
            error = "fault key " + key + "=\"" + value + "\": expected " + std::string(k.expected);
            return false;
        }
        return true;
    }
    std::string known;
    for (const auto& k : kFaultKeys)
        known += (known.empty() ? "" : ", ") + std::string(k.name);
    error = "unknown fault key \"" + key + "\" (" + known + ")";
    return false;
}

} // namespace

std::string faultText(const FaultRule& rule) {
    std::string text = "kind=" + std::string(sim::faultKindName(rule.kind));
    // Optional fields are written only when set, and counts only when nonzero, so a default rule
    // prints just its kind.
    if (rule.netfn) {
        text += " netfn=" + sim::hexNumber(*rule.netfn, 2);
    }
    if (rule.cmd) {
        text += " cmd=" + sim::hexNumber(*rule.cmd, 2);
    }
    if (!rule.dataPrefix.empty()) {
        text += " data=" + sim::toHex(rule.dataPrefix);
    }
    if (rule.bridged) {
        text += " bridged=" + sim::hexNumber(*rule.bridged, 2);
    }
    if (rule.skip != 0) {
        text += " skip=" + std::to_string(rule.skip);
    }
    if (rule.times) {
        text += " times=" + std::to_string(*rule.times);
    }
    // cc is shown for the completion-code kind, or when it differs from the cc of a
    // default-constructed FaultRule.
    if (rule.kind == sim::FaultKind::CompletionCode || rule.cc != FaultRule{}.cc) {
        text += " cc=" + sim::hexNumber(rule.cc, 2);
    }
    if (rule.length != 0) {
        text += " length=" + std::to_string(rule.length);
    }
    return text;
}

bool runAddFault(const Args& args, std::string& error) {
    FaultRule rule;
    std::set<std::string> seen;
    // args[0] is the file path, and each later argument is one KEY=VALUE pair.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!applyKey(rule, args[i], seen, error)) {
            return false;
        }
    }
    // This check runs after the loop because kind may come after length, as in "length=5
    // kind=short".
    if (rule.length > sim::faultLengthLimit(rule.kind)) {
        error = "fault key length=\"" + std::to_string(rule.length) + "\": at most " +
                std::to_string(sim::faultLengthLimit(rule.kind)) + " for kind " +
                std::string(sim::faultKindName(rule.kind));
        return false;
    }
    // Opening the file only after every check means a rejected rule never touches it.
    auto file = sim::MachineFile::open(args[0], error);
    if (!file) {
        return false;
    }
    file->state().faults.push_back(rule);
    return file->save(error);
}

void showFaults(const sim::MachineState& state) {
    if (state.faults.empty()) {
        std::cout << "No fault rules.\n";
        return;
    }
    std::cout << "Fault rules, tried in order:\n";
    for (std::size_t i = 0; i < state.faults.size(); ++i) {
        // Rules are numbered from 1 in list order, the order in which they are tried.
        std::cout << format("%2zu: ", i + 1) << faultText(state.faults[i]) << "\n";
    }
}

} // namespace bmcsim
