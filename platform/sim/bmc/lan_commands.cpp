#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

// LAN configuration parameters (NetFn Transport), read only. A channel is
// known when the machine holds any parameter for it.
namespace sim::bmc {

namespace {

constexpr std::uint8_t kParameterRevision = 0x11;
constexpr std::uint8_t kRevisionOnly = 0x80;
constexpr std::uint8_t kNotSupported = 0x80;

// Request: channel (bit 7: revision only), parameter selector, set selector,
// block selector. Reply: parameter revision, then the data. An unknown
// channel is an invalid field (CCh), an unknown parameter 80h.
Reply getLanParameter(Runtime& runtime, const Controller&, const Request& request) {
    const std::uint8_t channel = request.data[0] & 0x0F;
    const std::uint8_t selector = request.data[1];
    const auto& lan = runtime.state.lan;
    if (std::none_of(lan.begin(), lan.end(),
                     [&](const LanParameter& p) { return p.channel == channel; }))
        return fail(Cc::InvalidField);
    if (request.data[0] & kRevisionOnly)
        return ok({kParameterRevision});
    const auto found = std::find_if(lan.begin(), lan.end(), [&](const LanParameter& p) {
        return p.channel == channel && p.selector == selector;
    });
    if (found == lan.end())
        return fail(kNotSupported);
    Bytes data{kParameterRevision};
    data.insert(data.end(), found->data.begin(), found->data.end());
    return ok(std::move(data));
}

constexpr std::array kCommands{
    Command{netfn::kTransport, 0x02, 4, 4, getLanParameter},
};

} // namespace

std::span<const Command> lanCommands() {
    return kCommands;
}

} // namespace sim::bmc
