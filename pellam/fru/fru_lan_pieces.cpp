// FRU data over the network, where every request costs a round trip: Read
// and Write FRU Data carry as many bytes as the message buffer holds, and
// half as many from then on when the BMC refuses the size (CAh, C7h, C8h,
// FFh, or fewer bytes than asked), down to the 8-byte reads and 16-byte
// writes of the local interfaces. Every write is still read back.
#include "bmc/cproto.h"
#include "fru/fru_device_access.h"
#include "ipmi/fru_commands.h"

#include <algorithm>

namespace pellam {
namespace {

bool sizeCode(ipmi::CompletionCode code) {
    using C = ipmi::CompletionCode;
    return code == C::CannotReturnBytes || code == C::InvalidLength || code == C::LengthExceeded ||
           code == C::Unspecified;
}

// The answer carries fewer bytes than asked for, or says fewer were written.
bool shortAnswer(const ipmi::Response& response, bool reading, std::size_t asked) {
    if (reading) {
        const auto bytes = ipmi::fruDataRead(response);
        return !bytes || bytes->size() != asked || response.data().size() != asked + 1;
    }
    const auto written = ipmi::fruDataWritten(response);
    return !written || *written != asked;
}

} // namespace

bool FruDeviceAccess::overNetwork() const {
    return run_.bmcMachine && run_.bmcMachine->overNetwork();
}

std::size_t FruDeviceAccess::lanDeviceSize(const FruTarget& target) {
    if (!overNetwork() || readMethod(target) != Method::BmcFru)
        return 0;
    CompletionCodeReporting& codes = transport_.state().ccReporting;
    const CompletionCodeReporting::State before = codes.state();
    codes.set(CompletionCodeReporting::State::NotYetEnabled);
    const ipmi::Response response =
        ipmi::exchange(transport_, ipmi::getFruInventoryAreaInfo(target.deviceId));
    codes.set(before);
    const auto info = ipmi::fruAreaInfo(response);
    return info && response.succeeded() && !info->byWords ? info->size : 0;
}

// The completion code is looked at before it is reported: a refused size
// (with a piece above the local one) is not a failure but a smaller piece
// next time; any other code is reported as the transport would have.
ipmi::Response FruDeviceAccess::lanExchange(const ipmi::Request& request, bool reading,
                                            std::size_t asked, std::size_t& piece,
                                            std::size_t smallest, bool& refused) {
    CompletionCodeReporting& codes = transport_.state().ccReporting;
    const CompletionCodeReporting::State before = codes.state();
    codes.set(CompletionCodeReporting::State::NotYetEnabled);
    ipmi::Response response = ipmi::exchange(transport_, request);
    codes.set(before);
    const bool answered = response.answered() && response.completed();
    const bool sizeRefused =
        answered && (response.succeeded() ? shortAnswer(response, reading, asked)
                                          : sizeCode(response.completionCode()));
    refused = sizeRefused && asked > smallest;
    if (refused) {
        piece = std::max(smallest, asked / 2);
        return response;
    }
    if (answered && !response.succeeded() && codes.reportsFailures() && !quiet())
        run_.report(ErrorCode::kBadCompletionCode);
    return response;
}

} // namespace pellam
