#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "fru/cfru.h"
#include "script/script_hooks.h"

namespace pellam {

// The script's BMC work wired to the run's domain objects and mBMC
// services: SDR, table and PEF files each get their own object for the
// call; FRU targets are programmed through `fru`, which must outlive the
// script run.
ScriptServices scriptServices(LibFunct& lib, CProto& proto, CFRU& fru);

} // namespace pellam
