#pragma once

// I2C Master Write-Read through the BMC (or the mBMC), as the FRU EEPROM
// access, the mBMC memory and the device probes use it.

#include "bmc/cproto.h"

#include <cstdint>
#include <span>

namespace pellam::ipmi {

// Writes the first `writeCount` bytes of `data` to the slave on `busId` and
// reads `readCount` bytes back into `data`; `completionCode` receives the
// answer's. Returns 1 for a read count above 16 (nothing sent), else the KCS
// exchange status (with the mBMC: the SMBus exchange's code). An answer with
// completion code 0 but fewer than readCount bytes fails as a read phase
// with code 4 (over the mBMC: the code of a failed response). Reports
// nothing.
ExchangeStatus masterWriteRead(CProto& proto, std::uint8_t slaveAddress, std::uint8_t busId,
                               std::uint8_t readCount, std::span<std::uint8_t> data,
                               std::uint8_t writeCount, std::uint8_t& completionCode);

} // namespace pellam::ipmi
