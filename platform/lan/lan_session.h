#pragma once

#include "lan/lan_settings.h"
#include "platform/ipmi_device.h"

#include <memory>
#include <string>

// An IPMI 2.0 RMCP+ session to a BMC over the network, through FreeIPMI's
// library (the RAKP key exchange, integrity and confidentiality are its
// work). Requests and answers are the same bytes as on the KCS interface;
// a bridged request goes through the BMC's Send Message as the library
// does it.
namespace lan {

// Opens the session. Null with one line in `error` (what the BMC or the
// network refused) when it cannot. The session keeps the password (to open
// again a session lost mid-run) and wipes it when it ends.
std::unique_ptr<platform::IpmiDevice> openLanSession(LanSettings settings, std::string& error);

} // namespace lan
