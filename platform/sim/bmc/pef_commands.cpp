#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

// Platform Event Filter configuration (NetFn Sensor/Event). Parameters are
// kept as sent; those that are tables keep one entry per set selector (the
// first data byte).
namespace sim::bmc {

namespace {

constexpr std::uint8_t kPefVersion = 0x51;
constexpr std::uint8_t kActionSupport = 0x3F;
constexpr std::uint8_t kEventFilters = 16;
constexpr std::uint8_t kParameterRevision = 0x11;
constexpr std::uint8_t kRevisionOnly = 0x80;
constexpr std::uint8_t kNotSupported = 0x80;
constexpr std::uint8_t kReadOnly = 0x82;
constexpr std::uint8_t kFirstOemParameter = 96;
constexpr std::uint8_t kLastStandardParameter = 13;

bool isTable(std::uint8_t selector) {
    static constexpr std::array<std::uint8_t, 5> kTables{6, 7, 9, 12, 13};
    return std::find(kTables.begin(), kTables.end(), selector) != kTables.end();
}

bool isReadOnly(std::uint8_t selector) {
    return selector == 5 || selector == 8 || selector == 11;
}

bool isKnown(std::uint8_t selector) {
    return selector <= kLastStandardParameter || selector >= kFirstOemParameter;
}

Reply capabilities(Runtime&, const Controller&, const Request&) {
    return ok({kPefVersion, kActionSupport, kEventFilters});
}

// Request: parameter selector, then its data (a table's data starts with
// the set selector).
Reply setParameter(Runtime& runtime, const Controller&, const Request& request) {
    const std::uint8_t selector = request.data[0] & 0x7F;
    const auto data = request.data.subspan(1);
    if (!isKnown(selector))
        return fail(kNotSupported);
    if (isReadOnly(selector))
        return fail(kReadOnly);
    if (data.empty())
        return fail(Cc::InvalidLength);
    PefConfig& pef = runtime.state.pef;
    if (isTable(selector))
        pef.sets[{selector, data[0]}] = Bytes(data.begin() + 1, data.end());
    else
        pef.parameters[selector] = Bytes(data.begin(), data.end());
    runtime.changed = true;
    return ok();
}

// Request: parameter selector (bit 7: revision only), set selector, block
// selector. Reply: parameter revision, then the data as stored (a table
// entry prefixed by its set selector).
Reply getParameter(Runtime& runtime, const Controller&, const Request& request) {
    const std::uint8_t selector = request.data[0] & 0x7F;
    const std::uint8_t set = request.data[1];
    if (request.data[0] & kRevisionOnly)
        return ok({kParameterRevision});
    const PefConfig& pef = runtime.state.pef;
    Bytes data{kParameterRevision};
    if (isTable(selector)) {
        const auto found = pef.sets.find({selector, set});
        if (found == pef.sets.end())
            return fail(kNotSupported);
        data.push_back(set);
        data.insert(data.end(), found->second.begin(), found->second.end());
    } else {
        const auto found = pef.parameters.find(selector);
        if (found == pef.parameters.end())
            return fail(kNotSupported);
        data.insert(data.end(), found->second.begin(), found->second.end());
    }
    return ok(std::move(data));
}

constexpr std::array kCommands{
    Command{netfn::kSensorEvent, 0x10, 0, 0, capabilities},
    Command{netfn::kSensorEvent, 0x12, 1, kAnyLength, setParameter},
    Command{netfn::kSensorEvent, 0x13, 3, 3, getParameter},
};

} // namespace

std::span<const Command> pefCommands() {
    return kCommands;
}

} // namespace sim::bmc
