#pragma once

#include "platform/ports.h"

#include <memory>
#include <string>

// The machine's own I/O ports, reached with in/out instructions once the
// process holds I/O privilege. iopl(3) rather than ioperm() because the
// programs use ports beyond the KCS pair (PCI 0CF8h/0CFCh, timer 41h/61h and
// the SMBus controller wherever its base register puts it).
namespace hw {

// Null with `error` set (one line) when the process may not use the ports.
std::unique_ptr<platform::Ports> openIoPorts(std::string& error);

} // namespace hw
