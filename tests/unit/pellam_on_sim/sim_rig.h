#pragma once

// The utility's transport driving the real simulated machine, without the
// start-up detection: the run finds the interface as the test sets it.

#include "../support/sim_board.h"

#include <string_view>
#include <vector>

namespace pellam::test {

class SimRig : public SimBoard {
  public:
    explicit SimRig(std::string_view preset, std::vector<sim::FaultRule> faults = {})
        : SimBoard(preset, std::move(faults)) {
        start(false);
    }
    explicit SimRig(sim::MachineState made) : SimBoard(std::move(made)) { start(false); }
};

// Sends one request through the transport object; the response bytes.
struct Exchange {
    ErrorCode result;
    Bytes response;
};

inline Exchange send(CProto& proto, const Bytes& request) {
    Bytes buffer(kMessageBufferSize, 0);
    std::uint16_t length = 0;
    const ErrorCode result = proto.sendRequest(request, buffer, length);
    buffer.resize(length);
    return {result, buffer};
}

inline const Bytes kGetDeviceId = {0x18, 0x01};

} // namespace pellam::test
