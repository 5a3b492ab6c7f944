#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "fru/fru_device_access.h"
#include "fru/fru_target.h"
#include "smbios/smb_file.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellam {

// What one probe tells the script: 0 or the code that stops it, and whether
// the probe found what it looked for (nothing when no form decided).
struct ProbeVerdict {
    ErrorCode code = ErrorCode::kSuccess;
    std::optional<bool> found;
};

// Where a probe puts a flag of its own: 0, or the failure to store it.
using ProbeFlags = std::function<ErrorCode(std::string_view name)>;

// The PROBE command: finds out what platform the script runs on (which BMC
// answers, whether a device answers at an address, which BIOS, board,
// memory and processors the SMBIOS tables describe, a few identity checks)
// and tells the script whether it was found, for the next FOUND. Some probes
// add flags of their own. The run mode makes one and hands it to the script
// through its probe hook; the script itself never reaches the BMC.
class PlatformProbe {
  public:
    PlatformProbe(LibFunct& lib, CProto& proto, SMBFile& smbios, FruDeviceAccess& fru)
        : lib_(lib), proto_(proto), smbios_(smbios), fru_(fru) {}
    PlatformProbe(const PlatformProbe&) = delete;
    PlatformProbe& operator=(const PlatformProbe&) = delete;

    // Runs one active PROBE line, whose arguments hold the command's
    // argument rule (at least one, the first at most 63 characters).
    ProbeVerdict run(std::span<const std::string> arguments, const ProbeFlags& flags);

    // What one probe works on: the arguments, where its flags go, and the
    // outcome it sets (none until a form decides).
    struct Call {
        std::span<const std::string> arguments;
        const ProbeFlags& flags;
        std::optional<bool> result;

        const std::string& arg(std::size_t index) const {
            static const std::string kNone;
            return index < arguments.size() ? arguments[index] : kNone;
        }
        void found(bool yes) { result = yes; }
    };
    using Form = ErrorCode (PlatformProbe::*)(Call&);

  private:
    ErrorCode runForm(Call& call);

    // The BMC (probe_bmc.cpp).
    ErrorCode bmcType(Call& call);
    ErrorCode zephType(Call& call);
    ErrorCode q210bSystem(Call& call);
    ErrorCode bmcConfig(Call& call);
    ErrorCode ping(Call& call);
    ErrorCode devicePresence(Call& call);
    ErrorCode deviceIdentity(Call& call);
    std::optional<std::uint16_t> identityValue(std::uint8_t channel, std::uint8_t address);

    // The SMBIOS tables (probe_smbios.cpp).
    ErrorCode biosVersion(Call& call);
    ErrorCode hardwareId(Call& call);
    ErrorCode dimmSize(Call& call);
    ErrorCode boardId(Call& call);
    ErrorCode gpioState(Call& call);
    ErrorCode processor(Call& call);
    ErrorCode slotToCpu(Call& call);
    ErrorCode processorCheck(Call& call);
    ErrorCode processorFound(Call& call, std::uint8_t index);
    ErrorCode addProcessorTags(Call& call, const ProcessorInfo& info);

    // FRU common headers (probe_nvs.cpp).
    ErrorCode deviceHeader(Call& call);
    ErrorCode nvsByAddress(Call& call);
    ErrorCode nvsByLun(Call& call);
    ErrorCode nvsByController(Call& call);
    void readHeader(Call& call, const FruTarget& target);

    // A flag of a probe's own; a failure to store it is reported
    // (kInsufficientMemory) and makes the probe not found, and the script
    // goes on.
    bool addFlag(Call& call, std::string_view name);

    LibFunct& lib_;
    CProto& proto_;
    SMBFile& smbios_;
    FruDeviceAccess& fru_;
};

} // namespace pellam
