#pragma once

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/environment.h"
#include "platform/ipmi_device.h"
#include "platform/keyboard.h"
#include "platform/physical_memory.h"
#include "platform/ports.h"
#include "platform/screen.h"

#include <memory>
#include <string>

namespace platform {

// Everything a program needs of the machine, chosen at start-up.
struct Platform {
    Ports& ports;
    PhysicalMemory& memory;
    Bios& bios;
    Clock& clock;
    Keyboard& keyboard;
    Screen& screen;
    Dos& dos;
    const Environment& env;
    // The operating system's IPMI driver when the programs talk through it
    // (the BMC's ports are then left alone); null otherwise.
    IpmiDevice* ipmi = nullptr;
};

// Owns the backend objects behind a Platform for one program run.
class PlatformSession {
  public:
    virtual ~PlatformSession() = default;
    virtual Platform& platform() = 0;
    // Ends the run: the simulated machine saves its machine file when the run
    // changed it. False (with `error` set) when that failed.
    virtual bool finish(std::string& error) = 0;
};

// Chooses the backend from BMC_PLATFORM ("sim" default, or "hw"), the machine
// file from BMC_MACHINE, the way to the BMC from BMC_TRANSPORT (hw: kcs,
// smbus or dev; by default the kernel's IPMI device when it exists), and the
// keyboard and screen from the terminal and BMC_SCREEN. Null with `error` set
// (one line, no newline) when it cannot.
std::unique_ptr<PlatformSession> openPlatform(const Environment& env, std::string& error);

} // namespace platform
