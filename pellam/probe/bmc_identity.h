#pragma once

// The management controller's identity as its Get Device ID tells it:
// shown as text, or as one JSON object for scripts and inventory tools.

#include "bmc/cproto.h"
#include "console/lib_funct.h"

#include <nlohmann/json.hpp>

namespace pellam {

namespace ipmi {
struct DeviceIdentity;
}

class BmcIdentity {
  public:
    BmcIdentity(LibFunct& lib, CProto& proto) : lib_(lib), proto_(proto) {}

    // Asks the controller detection found; 0 with its identity shown (as
    // JSON on the run's JSON output under --json), or the failure, reported.
    ErrorCode show();

  private:
    std::string interfaceName() const;
    std::string text(const ipmi::DeviceIdentity& identity) const;
    nlohmann::ordered_json json(const ipmi::DeviceIdentity& identity) const;

    LibFunct& lib_;
    CProto& proto_;
};

} // namespace pellam
