#pragma once

#include "bmc/bmc_message.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vantrel::test {

using Bytes = std::vector<std::uint8_t>;

// The BMC's answer to a request: response NetFn (request NetFn + 1) with the
// request's LUN, the request's command, a completion code and data.
inline Bytes answerTo(const Bytes& request, std::uint8_t cc, Bytes data) {
    data.insert(data.begin(), {static_cast<std::uint8_t>(request[0] + 4), request[1], cc});
    return data;
}

inline BmcRequest makeRequest(std::uint8_t netFn, std::uint8_t command, Bytes data = {}) {
    BmcRequest r;
    r.netFn = netFn;
    r.command = command;
    std::copy(data.begin(), data.end(), r.data.begin());
    r.dataLength = static_cast<std::uint32_t>(data.size());
    return r;
}

} // namespace vantrel::test
