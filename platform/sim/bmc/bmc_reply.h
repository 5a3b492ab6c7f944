#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>

namespace sim {

// A register-level fault that the interface device must act out instead of
// (or besides) delivering the reply bytes.
enum class RegisterFault {
    None,
    IbfStuck,
    ErrorState,
    SmbusDeviceError,
    SmbusBusError,
    NoReadState, // KCS: the write state stays after the last byte; nothing answered
    ObfStuck,    // KCS: answered; reading the data register does not clear OBF
    ErrorOnRead, // KCS: answered; the error state at the READ after the first byte
    IbfBusy,     // KCS: answered once IBF was held `holdMicros` longer
};

struct BmcReply {
    Bytes bytes;          // NetFn/LUN, command, completion code, data; empty with NoAnswer
    bool answered = true; // false: the BMC never answers this request (also with a fault)
    RegisterFault fault = RegisterFault::None;
    std::uint32_t holdMicros = 0; // with IbfBusy
};

} // namespace sim
