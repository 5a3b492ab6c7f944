#pragma once

#include "core/output_sink.h"
#include "core/prg_error.h"
#include "core/probe_quiet.h"
#include "core/run_record.h"
#include "core/transport_state.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/environment.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

// Settings taken from the command line; all off at start.
struct RunSettings {
    bool pause = false; // /P: displays stop after each block
    bool save = false;  // /S: save the display to saveFileName
    std::string saveFileName;
    bool saveNameIsDefault = false; // saveFileName is MASTER.ATE by default, not given
    bool dump = false;              // /DMP: FRU display as a raw hex dump
    bool runLog = false;            // /TMP: progress text also goes to a *.TMP file
    bool allocationTrace = false;   // /MA
    bool manufacturingDate = false; // /MD: keep the description's date (cleared after one FRU)
    bool noVerify = false;          // /NV: no read-back after SDR programming
    bool quiet = false;             // --quiet: no progress steps on the console
    std::string restoreFru;         // --restore-fru: the FRU backup /D FRU writes back first
};

// Which system interface reaches the management controller.
enum class InterfaceKind : std::uint8_t {
    Kcs = 1,  // full BMC behind KCS at 0CA2h/0CA3h
    Mbmc = 2, // mini-BMC on the chipset SMBus
};

// What detection found.
enum class BmcKind : std::uint8_t { None, Bmc, Mbmc };

// The controller and description-format flags every subsystem may consult.
struct BmcFlags {
    InterfaceKind interfaceKind = InterfaceKind::Kcs;
    BmcKind bmcKind = BmcKind::None;
    bool trace = false; // /TST: "Snd:"/"Rec:" dumps of every request
    bool ipmi10Messaging = false;
    // Set by detection from the IPMI version, then by every identification
    // block read (applyFileFormat): board/product areas carry a FRU File ID
    // field and MultiRecord lengths count bytes (not 8-byte units).
    bool newFormat = false;
    bool fileFormat15 = false; // the last description file declared format 1.5
    // The last description file's identification block accepted its IPMI
    // version under format 1.5 (what the SDR save header reports).
    bool fileVersionAccepted = false;
};

// The stored mBMC access password: 16 bytes, zero-filled after the value.
struct AccessPassword {
    std::array<std::uint8_t, 16> bytes{};
    bool given = false;
};

// The machine services the program uses outside the BMC transport.
struct ConsolePlatform {
    platform::Keyboard& keyboard;
    platform::Dos& dos;
    const platform::Environment& env;
    platform::Clock& clock;
};

// Everything that lives for a whole run of the utility. One object per run,
// passed where needed, so that tests can run many runs in one process.
class RunContext {
  public:
    // `err` receives the error lines; without it they go to `out`.
    RunContext(const ConsolePlatform& machine, OutputSink& out) : RunContext(machine, out, out) {}
    RunContext(const ConsolePlatform& machine, OutputSink& out, OutputSink& err)
        : keyboard(machine.keyboard), dos(machine.dos), env(machine.env), clock(machine.clock),
          out(out), errors(out, err) {
        errors.onReport([this](ErrorCode code, bool warning, std::string_view line) {
            record.reported(ReportedLine{code, warning, std::string(line)});
        });
    }
    RunContext(platform::Platform& machine, OutputSink& out, OutputSink& err)
        : RunContext(ConsolePlatform{machine.keyboard, machine.dos, machine.env, machine.clock},
                     out, err) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    ErrorCode report(ErrorCode code, std::uint32_t number = 0) {
        return errors.report(code, false, number);
    }

    platform::Keyboard& keyboard;
    platform::Dos& dos;
    const platform::Environment& env;
    platform::Clock& clock;
    OutputSink& out; // standard output (standard error under --json)
    PrgError errors;
    // --json: where the displays write their JSON (standard output; their
    // text is not shown) and a programming run its result object. Null for
    // every other run.
    OutputSink* json = nullptr;
    // What the programming modes did, target by target (for --json).
    RunRecord record;

    RunSettings settings;
    BmcFlags bmc;
    AccessPassword password;
    std::uint8_t exitOverride = 0; // set by ERRORLEVEL; nonzero replaces the exit code
    bool programmed = false;       // something was written to a device
    // Description files are compared with the devices, nothing is written
    // (set by the script's compare passes).
    bool compareOnly = false;
    // The record ID the repository gave the first SDR written in this run;
    // the mBMC read-back starts there.
    std::optional<std::uint16_t> firstSdrRecordId;
    // The current mode's run log ("nul" when /TMP is off); null between modes.
    std::unique_ptr<platform::DosFile> runLog;
    // 40,960 bytes taken at start for the FRU value sources; released before
    // "insufficient memory" is reported so that the report itself can run.
    std::vector<std::uint8_t> scratch;

    // On while a script probe runs (QuietProbe).
    ProbeQuiet probeQuiet;

    // The machine the BMC transport drives (attached by the entry before the
    // transport object is made); the transport's own state is in CProto.
    std::optional<BmcPlatform> bmcMachine;
};

} // namespace pellam
