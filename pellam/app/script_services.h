#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "fru/cfru.h"
#include "mbmc/mbmc_steps.h"
#include "platform/platform.h"
#include "probe/platform_probe.h"
#include "script/script_hooks.h"

#include <string_view>

namespace pellam {

// The script's mBMC entries: the sequences and the interface switch of
// pellam/mbmc over `steps`, the console's run for their state.
void wireMbmcServices(ScriptServices& services, LibFunct& console, TransportState& transport,
                      const MbmcSteps& steps);

// The script's BMC work wired to the run's domain objects and mBMC
// services: SDR, table and PEF files each get their own object for the
// call; FRU targets are programmed through `fru`, which must outlive the
// script run.
ScriptServices scriptServices(LibFunct& lib, CProto& proto, CFRU& fru);

// The PROBE hook: each active PROBE line runs on `probe`, its flags go to
// the script's flags and its outcome becomes the script's probe result.
decltype(ScriptHooks::probe) probeHook(PlatformProbe& probe);

// The /CFG run mode: the script `fileName` with its hooks wired to the
// machine's SMBIOS, the transport and the console.
ErrorCode runScript(platform::Platform& machine, LibFunct& lib, CProto& proto,
                    std::string_view fileName);

} // namespace pellam
