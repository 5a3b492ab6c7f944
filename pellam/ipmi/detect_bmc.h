#pragma once

#include "bmc/cproto.h"
#include "core/run_context.h"

namespace pellam {

// Finds the system interface (KCS, else the mBMC on the SMBus) and reads the
// IPMI version with Get Device ID. 0, or kAlreadyReported unreported: the caller reports
// that no BMC was detected.
ErrorCode detectBmc(CProto& proto);

// Reads the SMBus host controller's I/O base from its PCI configuration
// into the transport's state: true when the controller is there.
bool findSmbusController(CProto& proto);

} // namespace pellam
