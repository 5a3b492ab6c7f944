#pragma once

// A whole run of the utility over in-memory fakes: the keyboard, the DOS
// files and a recording stand-in for every operation the modes hand on.

#include "../pellam_input/fake_platform.h"
#include "app/entry.h"
#include "app/mode_actions.h"
#include "core/prg_error.h"
#include "mbmc/mbmc_sequences.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellam::test {

inline const std::string kBannerText = "\n Pellam Load Utility Version 6.7 \n\n";

// The usage text of a full BMC (also shown when none was found).
inline const std::string kBmcUsage =
    "Usage:  PELLAM \n"
    "        /? or /h              Displays usage information. \n"
    "        /d {smb,fru,sdr}      Only displays requested area. \n"
    "        /cfg filename.cfg     Uses custom CFG file. \n"
    "        /p                    Pause between blocks of data. \n"
    "\n"
    "        /fru, /sdr, /s, /nv, /pwd and others: see the documentation. \n"
    "\n"
    "This utility must be run from a system executing DOS. Running in a Windows  \n"
    "DOS box is insufficient and will provide incorrect results. Upon completing  \n"
    "the programming of the FRU and SDR areas, the server should be rebooted. For \n"
    "IPMI 1.0 compliant systems the SDR repository should be programmed before  \n"
    "the FRU areas. IPMI 1.5 and IPMI 2.0 systems do not have this requirement.\n"
    "For pre-IPMI 1.0 platforms, programming the BMC FRU clears the SDR\n"
    "repository; therefore the SDR repository must be reprogrammed.\n"
    "Note: Users may alternatively use a '-' instead of the '/'. \n";

// The error line of a code as the reporter prints it.
inline std::string errorLine(ErrorCode code) {
    return "Error, " + std::string(messageText(code).value_or("")) + "\n";
}

// Where detection finds the controller; None: nothing answers.
enum class Board { Kcs, Mbmc, None };

class CliRig {
  public:
    explicit CliRig(Board board = Board::Kcs) : board(board) { wire(); }

    int run(std::vector<std::string> args) {
        output.clear();
        exitCode = runPellam(rig.lib, args, actions);
        output = rig.out.take();
        return exitCode;
    }

    // A description file that passes the opening checks.
    void putFile(const std::string& name) { rig.dos.put(name, "_LF_NAME 'x'\r\n"); }

    Rig rig;
    Board board;
    ModeActions actions;
    // The single mBMC steps under the real sequence around SDR programming.
    MbmcSteps mbmc;
    // How many detections fail before one answers again (after the start-up
    // one); -1: every repeat answers as the board does.
    int failDetectionsAfter = -1;
    int detections = 0;
    bool breakIgnored = false;
    std::vector<std::string> calls; // each operation called, in order
    std::vector<FruTargetArgs> fruTargets;
    std::vector<std::uint8_t> addresses;
    std::string fileName;
    std::string saveName;
    TableWindow window;
    std::size_t scratchDuringMode = 0;
    ErrorCode result = ErrorCode::kSuccess; // what every fake operation returns
    std::string output;
    int exitCode = -1;

  private:
    void wire();
    ErrorCode called(std::string name) {
        calls.push_back(std::move(name));
        scratchDuringMode = rig.run.scratch.size();
        return result;
    }
};

inline void CliRig::wire() {
    actions.detect = [this](RunContext& run) {
        ++detections;
        if (board == Board::None || (failDetectionsAfter >= 0 && detections > failDetectionsAfter))
            return ErrorCode::kAlreadyReported;
        run.bmc.interfaceKind = board == Board::Mbmc ? InterfaceKind::Mbmc : InterfaceKind::Kcs;
        return ErrorCode::kSuccess;
    };
    actions.ignoreBreak = [this] { breakIgnored = true; };
    actions.smbiosFromTable = [this](RunContext&) { return called("smbiosFromTable"); };
    actions.smbiosFromBios = [this](RunContext&) { return called("smbiosFromBios"); };
    actions.sdrDisplay = [this](RunContext&, std::string_view save) {
        saveName = save;
        return called("sdrDisplay");
    };
    actions.fruDisplay = [this](RunContext&, const FruTargetArgs& target, std::string_view save) {
        fruTargets.push_back(target);
        saveName = save;
        return called("fruDisplay");
    };
    actions.tableDisplay = [this](RunContext&, const TableWindow& w) {
        window = w;
        return called("tableDisplay");
    };
    actions.scriptRun = [this](RunContext&, std::string_view name) {
        fileName = name;
        return called("scriptRun");
    };
    actions.fruProgram = [this](RunContext&, const FruTargetArgs& target, std::uint8_t address) {
        fileName = target.fileName;
        addresses.push_back(address);
        return called("fruProgram");
    };
    actions.sdrProgram = [this](RunContext&, std::string_view name) {
        fileName = name;
        return called("sdrProgram");
    };
    mbmc.unlock = [this] { return called("unlock"); };
    mbmc.setOption = [this](bool on) { return called(on ? "optionOn" : "optionOff"); };
    mbmc.relock = [this] { return called("relock"); };
    actions.unlockedForSdr = [this](RunContext&, const std::function<ErrorCode()>& work) {
        return MbmcSequences(rig.lib, mbmc, Failures::Reported).unlockedForSdr(work);
    };
}

} // namespace pellam::test
